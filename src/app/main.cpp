#include "app/DesktopGame.hpp"
#include "app/HeadlessGame.hpp"
#include "app/Options.hpp"
#include "app/PlanCommand.hpp"
#include "app/Registrations.hpp"
#include "app/SaveCommand.hpp"

#include <iostream>

int main(int argc, char** argv) {
    // The types that scene and asset files name were registered before main; a slip there is
    // reported here rather than as a crash with no message.
    if (int code = App::CheckRegistrations(std::cerr); code != 0) {
        return code;
    }
    App::ParseResult parsed = App::ParseCommandLine(argc, argv);
    if (!parsed.Run) {
        return parsed.ExitCode;
    }
    if (parsed.Run->Run == App::Options::Command::Plan) {
        return App::RunPlan(*parsed.Run);
    }
    if (parsed.Run->Run != App::Options::Command::Play) {
        return App::RunSaveCommand(*parsed.Run);
    }
    return parsed.Run->Headless ? App::RunHeadless(*parsed.Run) : App::RunDesktop(*parsed.Run);
}
