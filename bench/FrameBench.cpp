#include "AllocationCounter.hpp"
#include "platform/engine/Behaviour.hpp"
#include "platform/engine/Clock.hpp"
#include "platform/engine/GameObject.hpp"
#include "platform/engine/Time.hpp"
#include "platform/engine/World.hpp"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

// Counts heap allocations while `g_countAllocations` is set, so a benchmark can tell how many
// allocations one steady frame makes. This replaces the global allocation functions for the
// whole benchmark program: no other benchmark file may replace them too (they count through
// AllocationCounter.hpp). Main thread only.
namespace Bench {
bool g_countAllocations = false;
size_t g_allocations = 0;
} // namespace Bench
using Bench::g_allocations;
using Bench::g_countAllocations;

void* operator new(std::size_t size) {
    if (g_countAllocations) {
        ++g_allocations;
    }
    if (void* p = std::malloc(size == 0 ? 1 : size)) {
        return p;
    }
    throw std::bad_alloc();
}

// Not inlined: g++ would otherwise see malloc'd memory reach free() through the replaced
// operator delete and warn of a new/delete mismatch that is not there.
[[gnu::noinline]] void operator delete(void* p) noexcept {
    std::free(p);
}
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

constexpr double FRAME = 1.0 / 60.0;

// A behaviour with the smallest useful Update: it turns a member by the frame's time.
class Spinner final : public Engine::Behaviour {
    BUSBAY_COMPONENT(Spinner)
public:
    double Angle() const { return _angle; }

protected:
    void Update() override { _angle = std::fmod(_angle + 90.0 * Engine::Time::DeltaTime(), 360.0); }

private:
    double _angle = 0.0;
};

// One engine frame (`clock.Advance; world.Step()`) with state.range(0) active objects, each with a
// Spinner. Reports the time per frame and, as `allocs/frame`, the heap allocations per frame.
void EngineFrame(benchmark::State& state) {
    Engine::VirtualClock clock;
    Engine::World world(clock);
    std::vector<Spinner*> spinners;
    for (int64_t i = 0; i < state.range(0); ++i) {
        auto& object = world.CreateGameObject("Spinner" + std::to_string(i));
        spinners.push_back(&object.AddComponent<Spinner>());
    }
    // The first frames run Start and settle the update list; what is measured is the steady frame.
    for (int i = 0; i < 3; ++i) {
        clock.Advance(FRAME);
        world.Step();
    }

    g_allocations = 0;
    for (auto _ : state) {
        clock.Advance(FRAME);
        g_countAllocations = true;
        world.Step();
        g_countAllocations = false;
    }
    benchmark::DoNotOptimize(spinners.front()->Angle());
    state.counters["allocs/frame"] =
        benchmark::Counter(static_cast<double>(g_allocations), benchmark::Counter::kAvgIterations);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(EngineFrame)->Arg(1000);

} // namespace
