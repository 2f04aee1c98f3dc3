// The ad SDK's cost per frame while nothing is due: the banner up, an interstitial loaded and
// ready, the game's ad units listening.
#include "AllocationCounter.hpp"
#include "ads/BannerAd.hpp"
#include "ads/InterstitialAd.hpp"
#include "platform/adsdk/AdSdk.hpp"
#include "platform/engine/Clock.hpp"
#include "platform/engine/World.hpp"

#include <benchmark/benchmark.h>

namespace {

void AdSdkIdleFrame(benchmark::State& state) {
    Engine::VirtualClock clock;
    Engine::World world(clock);
    Engine::AdSdkBehaviour behaviour;
    // With both delays at zero, the three warm-up frames below are enough for start-up and loading
    // to finish.
    behaviour.InitializationDelay = 0.0;
    behaviour.LoadDelay = 0.0;
    Engine::AdSdk sdk(world, behaviour);
    sdk.InitializeSdk();
    Services::BannerAd banner(sdk, "0123456789abcdef", Engine::Color::White());
    Services::InterstitialAd interstitial(sdk, "fedcba9876543210");
    banner.SetVisibility(true);
    for (int i = 0; i < 3; ++i) {
        clock.Advance(1.0 / 60.0);
        world.Step();
    }
    // An SDK with no ads up would give a meaninglessly low time, so the run ends here before
    // anything is measured.
    if (!sdk.IsBannerVisible() || !sdk.IsInterstitialReady("fedcba9876543210")) {
        state.SkipWithError("the ads did not load");
        return;
    }
    size_t frames = 0;
    // The counter is shared by the whole benchmark program, so counts left by an earlier benchmark
    // are cleared.
    Bench::g_allocations = 0;
    for (auto _ : state) {
        Bench::g_countAllocations = true;
        // The loop never advances the clock, so each pass repeats the same idle moment.
        sdk.Pump();
        benchmark::DoNotOptimize(sdk.IsBannerVisible());
        benchmark::DoNotOptimize(sdk.IsInterstitialVisible());
        Bench::g_countAllocations = false;
        ++frames;
    }
    // An average: 5 allocations over 1000 frames give 0.005.
    state.counters["allocs/frame"] = static_cast<double>(Bench::g_allocations) / static_cast<double>(frames);
}
BENCHMARK(AdSdkIdleFrame)->Unit(benchmark::kNanosecond);

} // namespace
