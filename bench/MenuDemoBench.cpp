#include "app/HeadlessGame.hpp"
#include "app/Options.hpp"
#include "platform/engine/Log.hpp"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

namespace {

// A whole headless run that sits on the main menu for a minute of game time, boot included:
// argument 1 with the autopilot's demo behind the menu (all three levels parked once), 0 with
// the demo turned off in a copy of the assets (the still lot). Reported as the level run is:
// game seconds per wall second, and the per-frame cost of the physics and of everything else.
void SitOnTheMenuForAMinute(benchmark::State& state) {
    std::string pattern = (std::filesystem::temp_directory_path() / "busbay-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot make a scratch folder");
    }
    App::Options options;
    options.Headless = true;
    options.Assets = BUSBAY_SOURCE_ASSETS;
    options.Seconds = 60.0;
    if (state.range(0) == 0) {
        options.Assets = std::filesystem::path(pattern) / "assets";
        std::filesystem::copy(BUSBAY_SOURCE_ASSETS, options.Assets, std::filesystem::copy_options::recursive);
        std::filesystem::path settings = options.Assets / "settings" / "GameSettings.json";
        nlohmann::json document = nlohmann::json::parse(std::ifstream(settings));
        document["fields"]["_menuDemoEnabled"] = false;
        std::ofstream(settings) << document.dump(2);
    }
    App::FrameProfile total;
    int runs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        options.DataDir = std::filesystem::path(pattern) / std::to_string(runs++);
        state.ResumeTiming();
        Engine::LogCapture quiet;
        App::RunSummary summary;
        App::FrameProfile profile;
        if (App::PlayHeadless(options, summary, &profile) != 0) {
            state.SkipWithError("the run failed");
            break;
        }
        total.Frames += profile.Frames;
        total.FrameSeconds += profile.FrameSeconds;
        total.PhysicsSeconds += profile.PhysicsSeconds;
        total.GameSeconds += profile.GameSeconds;
    }
    std::filesystem::remove_all(pattern);
    double frames = total.Frames > 0 ? static_cast<double>(total.Frames) : 1.0;
    state.counters["xRealTime"] = total.FrameSeconds > 0.0 ? total.GameSeconds / total.FrameSeconds : 0.0;
    state.counters["physics_us/frame"] = total.PhysicsSeconds / frames * 1e6;
    state.counters["rest_us/frame"] = (total.FrameSeconds - total.PhysicsSeconds) / frames * 1e6;
}
BENCHMARK(SitOnTheMenuForAMinute)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
