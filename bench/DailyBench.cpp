#include "daily/DailyLevels.hpp"
#include "daily/DailyLot.hpp"
#include "platform/assets/AssetDatabase.hpp"
#include "platform/audio/AudioClip.hpp"
#include "platform/engine/EngineContext.hpp"
#include "platform/engine/Log.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>

namespace {

// A quiet run with the game's assets read, as the daily lot's making finds them.
struct DailyBenchRun {
    DailyBenchRun() {
        Engine::AssetDatabase::SetCurrent(&Assets);
        Engine::AudioClip::SetGeneratedFolder(BUSBAY_GENERATED_ASSETS);
    }
    Engine::LogCapture Quiet;
    Engine::EngineContext Context;
    Engine::AssetDatabase Assets{BUSBAY_SOURCE_ASSETS};
};

// Laying out and proving one day's lot, as the menu's Daily does the first time in a run: every
// seed tried, the autopilot driving each with every bus until one is won by all. On one core,
// with the assets already read (the game has them). Arg: the day of December 2026; the lots are
// straight ones, turns and reverse bays in the three looks (the turns cost the most to plan).
void DailyLotOfADay(benchmark::State& state) {
    DailyBenchRun run;
    Engine::AssetDatabase& assets = run.Assets;
    Daily::DailyDate date{2026, 12, static_cast<int>(state.range(0))};
    // The assets the proof reads (catalogue, buses, their sounds) are read before the clock runs.
    Daily::DailyLot lot = Daily::MakeDailyLot(date, assets);
    for (auto _ : state) {
        lot = Daily::MakeDailyLot(date, assets);
        benchmark::DoNotOptimize(lot.SceneText.data());
    }
    state.SetLabel(lot.Layout.Look + " " +
                   (lot.Layout.Kind == Daily::LotKind::Straight ? "straight"
                    : lot.Layout.Kind == Daily::LotKind::Turn   ? "turn"
                                                                : "reverse") +
                   ", " + std::to_string(lot.Retries) + " retries");
    state.counters["retries"] = lot.Retries;
}
BENCHMARK(DailyLotOfADay)->DenseRange(1, 30)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// The same making cut into the slices the menu's Daily does one per frame behind the loading
// screen: the time is the whole making; "longest" is the longest slice in milliseconds (what one
// frame of the spinner waits for at worst), "slices" how many frames the making takes.
void DailyLotInSlices(benchmark::State& state) {
    DailyBenchRun run;
    Engine::AssetDatabase& assets = run.Assets;
    Daily::DailyDate date{2026, 12, static_cast<int>(state.range(0))};
    (void)Daily::MakeDailyLot(date, assets);
    double longest = 0.0;
    int slices = 0;
    for (auto _ : state) {
        Daily::DailyLotMaker maker(date, assets);
        slices = 0;
        for (bool done = false; !done; ++slices) {
            const auto start = std::chrono::steady_clock::now();
            done = maker.Work(Daily::DailyLevels::PROOF_FRAMES_PER_SLICE);
            longest = std::max(
                longest,
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        }
        benchmark::DoNotOptimize(maker.TakeLot().SceneText.data());
    }
    state.counters["longest"] = longest;
    state.counters["slices"] = slices;
}
BENCHMARK(DailyLotInSlices)->DenseRange(1, 30, 29)->Arg(25)->Arg(26)->Arg(27)->Unit(benchmark::kMillisecond);

} // namespace
