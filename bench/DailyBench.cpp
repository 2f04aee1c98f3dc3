#include "daily/DailyLot.hpp"
#include "platform/assets/AssetDatabase.hpp"
#include "platform/audio/AudioClip.hpp"
#include "platform/engine/EngineContext.hpp"
#include "platform/engine/Log.hpp"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// Laying out and proving one day's lot, as the menu's Daily does the first time in a run: every
// seed tried, the autopilot driving each with every bus until one is won by all. On one core,
// with the assets already read (the game has them). Arg: the day of December 2026; the lots are
// straight ones, turns and reverse bays in the three looks (the turns cost the most to plan).
void DailyLotOfADay(benchmark::State& state) {
    Engine::LogCapture quiet;
    Engine::EngineContext context;
    Engine::AssetDatabase assets(BUSBAY_SOURCE_ASSETS);
    Engine::AssetDatabase::SetCurrent(&assets);
    Engine::AudioClip::SetGeneratedFolder(BUSBAY_GENERATED_ASSETS);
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

} // namespace
