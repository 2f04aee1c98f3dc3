// The ghost's recording, per frame of a level: the bus's pose read from its transform and fed to
// the recorder at 60 frames a second, which keeps 20 poses a second. A run is restarted every
// minute of play, so the trail stays the size of a real one.
#include "AllocationCounter.hpp"
#include "gameplay/ghost/PoseRecorder.hpp"
#include "platform/engine/Clock.hpp"
#include "platform/engine/GameObject.hpp"
#include "platform/engine/Transform.hpp"
#include "platform/engine/World.hpp"
#include "platform/physics/PlanePose.hpp"

#include <benchmark/benchmark.h>

namespace {

void GhostRecordFrame(benchmark::State& state) {
    Engine::VirtualClock clock;
    Engine::World world(clock);
    Engine::Transform& bus = world.CreateGameObject("Bus").GetTransform();
    Gameplay::Ghost::PoseRecorder recorder;
    recorder.Begin();
    constexpr int FRAMES_PER_RUN = 60 * 60;
    int frame = 0;
    size_t frames = 0;
    Bench::g_allocations = 0;
    bus.SetPosition({12.0f, 0.0f, -4.0f});
    bus.SetRotation(Engine::YawRotation(0.7f));
    for (auto _ : state) {
        if (frame == FRAMES_PER_RUN) {
            // The end of a run: its trail handed over, the next one begun.
            frame = 0;
            benchmark::DoNotOptimize(recorder.Finish(60.0, {}, -1.0f, -1.0f));
            recorder.Begin();
        }
        Bench::g_countAllocations = true;
        const glm::vec3 at = bus.Position();
        recorder.Record(frame / 60.0, {at.x, at.z, Engine::YawOf(bus.Rotation()), 0.0f});
        Bench::g_countAllocations = false;
        ++frame;
        ++frames;
    }
    state.counters["allocs/frame"] = static_cast<double>(Bench::g_allocations) / static_cast<double>(frames);
}
BENCHMARK(GhostRecordFrame)->Unit(benchmark::kNanosecond);

} // namespace
