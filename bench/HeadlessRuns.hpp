#pragma once

#include "AllocationCounter.hpp"
#include "app/HeadlessGame.hpp"
#include "app/Options.hpp"
#include "platform/engine/Log.hpp"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace Bench {

/// A scratch folder for one benchmark, removed when it goes.
class Scratch {
public:
    Scratch() {
        std::string pattern = (std::filesystem::temp_directory_path() / "busbay-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("cannot make a scratch folder");
        }
        _path = pattern;
    }
    ~Scratch() {
        std::error_code ignored;
        std::filesystem::remove_all(_path, ignored);
    }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    const std::filesystem::path& Path() const { return _path; }

private:
    std::filesystem::path _path;
};

/// Times whole headless runs of `options`, each with a fresh data folder under `scratch`, and
/// reports game seconds per wall second, the per-frame cost of the physics and of everything
/// else (means), the median frame, the game seconds of a run, and what the frames alone
/// allocate: allocations per frame (the scene loads included) and the share of frames that
/// allocate at all.
inline void TimeHeadlessRuns(benchmark::State& state, App::Options options, const Scratch& scratch) {
    App::FrameProfile total;
    int runs = 0;
    uint64_t allocations = 0;
    uint64_t allocatingFrames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        options.DataDir = scratch.Path() / std::to_string(runs++);
        state.ResumeTiming();
        Engine::LogCapture quiet;
        App::RunSummary summary;
        App::FrameProfile profile;
        profile.AroundFrame = [&](bool starting) {
            if (starting) {
                g_allocations = 0;
                g_countAllocations = true;
                return;
            }
            g_countAllocations = false;
            allocations += g_allocations;
            allocatingFrames += g_allocations > 0 ? 1 : 0;
        };
        if (App::PlayHeadless(options, summary, &profile) != 0) {
            state.SkipWithError("the run failed");
            break;
        }
        total.Add(profile);
    }
    double frames = total.Frames > 0 ? static_cast<double>(total.Frames) : 1.0;
    state.counters["xRealTime"] = total.FrameSeconds > 0.0 ? total.GameSeconds / total.FrameSeconds : 0.0;
    state.counters["physics_us/frame"] = total.PhysicsSeconds / frames * 1e6;
    state.counters["rest_us/frame"] = (total.FrameSeconds - total.PhysicsSeconds) / frames * 1e6;
    state.counters["median_us/frame"] = total.MedianFrameSeconds() * 1e6;
    state.counters["game_s"] = runs > 0 ? total.GameSeconds / runs : 0.0;
    state.counters["allocs/frame"] = static_cast<double>(allocations) / frames;
    state.counters["allocating_frames"] = static_cast<double>(allocatingFrames) / frames;
}

} // namespace Bench
