#include "app/DailyCommand.hpp"
#include "app/DesktopGame.hpp"
#include "app/HeadlessGame.hpp"
#include "app/Options.hpp"
#include "app/PlanCommand.hpp"
#include "app/Registrations.hpp"
#include "app/ReplayCommand.hpp"
#include "app/SaveCommand.hpp"
#include "app/StopSignals.hpp"

#include <iostream>
#include <string_view>

namespace {

/// SIGTERM and SIGINT are caught before any other code of the program runs, even the
/// registrations made before main: from the first millisecond on, a signal ends the run in order.
__attribute__((constructor(101))) void CatchStopSignalsFirst() {
    App::StopSignals::Install();
}

} // namespace

int main(int argc, char** argv) {
    App::StopSignals::Install();
    // The types that scene and asset files name were registered before main; a slip there is
    // reported here rather than as a crash with no message.
    if (int code = App::CheckRegistrations(std::cerr); code != 0) {
        return code;
    }
    if (App::IsReplayCommand(argc, argv)) {
        return App::RunReplayCommand(argc, argv);
    }
    if (argc > 1 && std::string_view(argv[1]) == "daily") {
        return App::RunDailyCommand(argc, argv);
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
