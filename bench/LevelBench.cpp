#include "app/HeadlessGame.hpp"
#include "app/Options.hpp"
#include "platform/engine/Log.hpp"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace {

// A whole headless run of the second level (its parked cars, cones, walls and bay) driven for
// about a minute of game time by bench/drive-s1-02.txt, boot included. Reported: game seconds
// per wall second, and the per-frame cost of the physics and of everything else.
void DriveSecondLevelForAMinute(benchmark::State& state) {
    std::string pattern = (std::filesystem::temp_directory_path() / "busbay-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot make a scratch folder");
    }
    App::Options options;
    options.Headless = true;
    options.Assets = BUSBAY_SOURCE_ASSETS;
    options.Level = "s1-02";
    options.Script = std::filesystem::path(BUSBAY_SOURCE_ASSETS) / ".." / "bench" / "drive-s1-02.txt";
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
    state.counters["game_s"] = runs > 0 ? total.GameSeconds / runs : 0.0;
}
BENCHMARK(DriveSecondLevelForAMinute)->Unit(benchmark::kMillisecond);

} // namespace
