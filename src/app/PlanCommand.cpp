#include "app/PlanCommand.hpp"

#include "app/CommandFiles.hpp"
#include "app/HeadlessGame.hpp"
#include "app/StopSignals.hpp"
#include "platform/engine/MessageText.hpp"

#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string_view>
#include <system_error>
#include <unistd.h>

namespace App {
namespace {

/// A key change is written a quarter frame before the frame it happened in, so the script
/// player (which acts on the first frame at or after a moment) plays it in that very frame.
constexpr double LEAD = 0.25 / 60.0;
/// The script quits this long after the level has ended.
constexpr double QUIT_AFTER = 1.0;

std::string Seconds(double s) {
    char text[32];
    std::snprintf(text, sizeof text, "%.4f", s);
    return text;
}

/// A plan stopped by SIGTERM or SIGINT has written nothing: its throw-away folder is removed
/// and the program then ends by that signal, as a command that was cut short does.
[[noreturn]] void EndBySignal(ScratchFolder& scratch) {
    std::cerr << "busbay: plan: stopped by " << StopSignals::Name() << "; no script written\n";
    scratch.Remove();
    const int signal = StopSignals::Signal();
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(signal, &fallback, nullptr);
    std::raise(signal);
    std::_Exit(128 + signal);
}

} // namespace

int RunPlan(const Options& given) {
    ScratchFolder scratch("busbay-plan");
    if (scratch.Path().empty()) {
        std::cerr << "busbay: plan: can't make a temporary data folder\n";
        return EXIT_BROKEN_DATA;
    }
    Options options = given;
    options.DataDir = scratch.Path();
    options.Script.reset();
    options.Seconds.reset();
    RunSummary summary;
    AutopilotReport report;
    int code = PlayHeadless(options, summary, nullptr, &report);
    if (StopSignals::Requested()) {
        EndBySignal(scratch);
    }
    if (code != EXIT_DONE) {
        return code;
    }
    if (report.Problem || summary.Result != std::optional<std::string>("won") || !report.LevelEnd) {
        std::cerr << "busbay: plan: the autopilot did not win " << Engine::QuoteInput(*options.Level) << ": "
                  << report.Problem.value_or("the level ended " + summary.Result.value_or("without a result"))
                  << "\n";
        return EXIT_BROKEN_DATA;
    }

    std::string text;
    text += "# The autopilot's win of level " + *options.Level + " with bus " + std::to_string(options.Bus) +
            " (" + std::to_string(summary.Stars.value_or(0)) + " stars, " +
            Engine::NumberText(std::round(summary.Time.value_or(0.0) * 1000.0) / 1000.0) +
            " s), written by `busbay plan`:\n";
    text += "#   busbay --headless --level " + *options.Level + " --bus " + std::to_string(options.Bus) +
            " --script FILE\n";
    text += "wait-scene " + std::to_string(report.LevelScene) + "\n";
    // Delays are written so their running sum stays on the recorded moments.
    double written = 0.0;
    for (const AutopilotReport::Change& change : report.Changes) {
        double moment = std::max(change.Time - report.LevelStart - LEAD, written);
        double delay = std::round((moment - written) * 10000.0) / 10000.0;
        written += delay;
        text += "+" + Seconds(delay) + " " + (change.Down ? "down " : "up ") + change.Key + "\n";
    }
    double quit = *report.LevelEnd - report.LevelStart + QUIT_AFTER;
    text += "+" + Seconds(std::max(quit - written, 0.0)) + " quit\n";

    if (std::string problem = WriteWholeFile(options.PlanOut, text); !problem.empty()) {
        std::cerr << "busbay: plan: can't write " << Engine::QuoteInput(options.PlanOut.string()) << ": "
                  << problem << "\n";
        return EXIT_BROKEN_DATA;
    }
    std::cout << summary.ToJson().dump() << std::endl;
    return EXIT_DONE;
}

} // namespace App
