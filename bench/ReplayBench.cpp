// The replay's recording, per frame of a level: at 60 frames a second the physics takes 0.02 s
// fixed steps (five steps every six frames), and after each the recorder reads what the step drove
// with as the driving keys and keeps the keys that changed. The inputs follow a driver's: the
// throttle held, let go and held again, steering in and out every second or so. A run is
// restarted every minute of play, so the list of changes stays the size of a real one.
#include "AllocationCounter.hpp"
#include "gameplay/replay/DrivingKeyLog.hpp"

#include <benchmark/benchmark.h>

namespace {

void ReplayRecordFrame(benchmark::State& state) {
    Gameplay::DrivingKeyLog keys;
    keys.Begin();
    constexpr int FRAMES_PER_RUN = 60 * 60;
    int frame = 0;
    int step = 0;
    size_t frames = 0;
    Bench::g_allocations = 0;
    for (auto _ : state) {
        if (frame == FRAMES_PER_RUN) {
            frame = 0;
            step = 0;
            benchmark::DoNotOptimize(keys.Changes().size());
            keys.Begin();
        }
        Bench::g_countAllocations = true;
        // The fixed steps this frame runs: 0.02 s steps in 1/60 s frames.
        const int steps = (frame + 1) * 5 / 6 - frame * 5 / 6;
        for (int i = 0; i < steps; ++i, ++step) {
            const float throttle = (step / 70) % 4 != 3 ? 1.0f : 0.0f;
            const float steer = (step / 45) % 3 == 0 ? -1.0f : ((step / 45) % 3 == 1 ? 0.0f : 1.0f);
            keys.Step(throttle, 0.0f, steer, false, step * 0.02, step);
        }
        Bench::g_countAllocations = false;
        ++frame;
        ++frames;
    }
    state.counters["allocs/frame"] = static_cast<double>(Bench::g_allocations) / static_cast<double>(frames);
}
BENCHMARK(ReplayRecordFrame)->Unit(benchmark::kNanosecond);

} // namespace
