#include "HeadlessRuns.hpp"

#include "app/GameSession.hpp"
#include "gameplay/presentation/WorldPainter.hpp"
#include "platform/engine/Clock.hpp"
#include "platform/engine/SceneManager.hpp"
#include "platform/engine/World.hpp"
#include "platform/render/Camera.hpp"
#include "platform/render/DrawList.hpp"

#include <stdexcept>

namespace {

// The main thread's painting of the second level's world for one frame at 1280x720, as the
// window does it: argument 0 all of it, 1 only what moves (what a frame costs over the kept
// layer of what stands still), 2 only what stands still (what making that layer again costs).
// Reported per frame, with the triangles painted.
void PaintTheSecondLevel(benchmark::State& state) {
    Bench::Scratch scratch;
    App::Options options;
    options.Headless = true;
    options.Assets = BUSBAY_SOURCE_ASSETS;
    options.DataDir = scratch.Path();
    options.Level = "s1-02";
    Engine::VirtualClock clock;
    App::GameSession session(options, clock);
    std::string problem;
    session.Start(session.ChooseLevel(options, problem));
    Engine::World& world = session.World();
    for (int frame = 0; frame < 60 * 20 && world.Scenes().ActiveBuildIndex() < 2; ++frame) {
        clock.Advance(1.0 / 60.0);
        world.Step();
    }
    for (int frame = 0; frame < 60; ++frame) {
        clock.Advance(1.0 / 60.0);
        world.Step();
    }
    Engine::Camera* camera = Engine::Camera::Main();
    if (world.Scenes().ActiveBuildIndex() < 2 || !camera) {
        state.SkipWithError("the level did not start");
        return;
    }
    Gameplay::WorldPainter painter;
    Engine::DrawList canvas;
    Engine::ViewPose pose = Gameplay::WorldPainter::PoseOf(*camera);
    glm::ivec2 size{1280, 720};
    for (auto _ : state) {
        switch (state.range(0)) {
        case 0:
            painter.Paint(world, pose, size, canvas);
            break;
        case 1:
            painter.PaintMoving(world, pose, size, canvas);
            break;
        default:
            painter.PaintStill(world, pose, size, canvas);
            break;
        }
        benchmark::DoNotOptimize(canvas.Vertices().data());
    }
    state.counters["triangles"] = static_cast<double>(canvas.TriangleCount());
    session.End();
}
BENCHMARK(PaintTheSecondLevel)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

} // namespace
