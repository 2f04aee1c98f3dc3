// The cost of painting a level's world each frame: the whole picture, and the moving part alone
// (what a window that keeps the still part paints per frame), in each look.
#include "AllocationCounter.hpp"
#include "gameplay/WorldLook.hpp"
#include "gameplay/presentation/WorldPainter.hpp"
#include "harness/ShapesOnly.hpp"
#include "platform/assets/ObjectBuilder.hpp"
#include "platform/assets/ObjectTemplate.hpp"
#include "platform/engine/Clock.hpp"
#include "platform/engine/GameObject.hpp"
#include "platform/engine/World.hpp"
#include "platform/render/DrawList.hpp"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>

namespace {

using nlohmann::json;

using Testing::ShapesOnly;

/// The first level scene's lots, with a WorldLook of `look` on a root of their own.
void BuildLevel(Engine::World& world, const char* look) {
    std::ifstream in(std::filesystem::path(BUSBAY_SOURCE_ASSETS) / "scenes/Level01.json");
    // A missing or malformed scene file makes parse throw, so the benchmark cannot go on to
    // measure an empty world.
    json scene = json::parse(in);
    Engine::ObjectTemplate root("bench/Look", "Look.json",
                                json{{"name", "Look"},
                                     {"components", json::array({{{"type", "WorldLook"},
                                                                  {"fields", {{"_look", look}}}}})}});
    // The look's root is created before the lots, and the world is stepped once only after all of
    // them exist.
    Engine::ObjectBuilder::Instantiate(world, root, nullptr);
    for (const auto& object : scene["objects"]) {
        Engine::ObjectTemplate tmpl("scenes/Level01", "Level01.json", ShapesOnly(object));
        Engine::ObjectBuilder::Instantiate(world, tmpl, nullptr);
    }
    world.Step();
}

// The benchmark's argument is an index into LOOKS, so the registered range has to match the array:
// 0 is day, 1 is depot and 2 is night.
void Painting(benchmark::State& state, bool movingOnly) {
    static const char* const LOOKS[] = {"day", "depot", "night"};
    Engine::VirtualClock clock;
    Engine::World world{clock};
    BuildLevel(world, LOOKS[state.range(0)]);
    Gameplay::WorldPainter painter;
    Engine::DrawList canvas;
    Engine::ViewPose pose{{9.0f, 20.0f}, 0.0f, 60.0f};
    auto paint = [&] {
        if (movingOnly) {
            // Starting from an empty canvas keeps the triangle count read after the loop to a
            // single frame's moving part.
            canvas.Clear();
            painter.PaintMoving(world, pose, {1920, 1080}, canvas);
        } else {
            painter.Paint(world, pose, {1920, 1080}, canvas);
        }
    };
    // The first paint lets the painter and the canvas make their first-time allocations uncounted.
    // The second paint alone is counted, so its total is already a per-frame figure and needs no
    // division, and the timed loop runs with counting off.
    paint();
    Bench::g_allocations = 0;
    Bench::g_countAllocations = true;
    paint();
    Bench::g_countAllocations = false;
    state.counters["allocationsPerFrame"] = static_cast<double>(Bench::g_allocations);
    for (auto _ : state) {
        paint();
        benchmark::DoNotOptimize(canvas.Vertices().data());
    }
    state.counters["triangles"] = static_cast<double>(canvas.TriangleCount());
    state.SetLabel(LOOKS[state.range(0)]);
}

void BM_WorldPainterWholePicture(benchmark::State& state) {
    Painting(state, false);
}
void BM_WorldPainterMovingPart(benchmark::State& state) {
    Painting(state, true);
}
// DenseRange includes both ends, so each benchmark runs three times, once per look.
BENCHMARK(BM_WorldPainterWholePicture)->DenseRange(0, 2);
BENCHMARK(BM_WorldPainterMovingPart)->DenseRange(0, 2);

} // namespace
