#include "app/HeadlessGame.hpp"
#include "app/Options.hpp"

int main(int argc, char** argv) {
    App::ParseResult parsed = App::ParseCommandLine(argc, argv);
    if (!parsed.Run) {
        return parsed.ExitCode;
    }
    return App::RunHeadless(*parsed.Run);
}
