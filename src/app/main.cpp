#include "app/DesktopGame.hpp"
#include "app/HeadlessGame.hpp"
#include "app/Options.hpp"
#include "app/SaveCommand.hpp"

int main(int argc, char** argv) {
    App::ParseResult parsed = App::ParseCommandLine(argc, argv);
    if (!parsed.Run) {
        return parsed.ExitCode;
    }
    if (parsed.Run->Run != App::Options::Command::Play) {
        return App::RunSaveCommand(*parsed.Run);
    }
    return parsed.Run->Headless ? App::RunHeadless(*parsed.Run) : App::RunDesktop(*parsed.Run);
}
