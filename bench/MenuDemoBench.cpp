#include "HeadlessRuns.hpp"
#include "app/GameSession.hpp"
#include "autopilot/MenuDemo.hpp"
#include "core/GameManager.hpp"
#include "gameplay/LevelObject.hpp"
#include "platform/engine/Clock.hpp"
#include "platform/engine/Scene.hpp"
#include "platform/engine/SceneManager.hpp"
#include "platform/engine/World.hpp"
#include "platform/vehicle/VehicleCameraRig.hpp"
#include "progress/LevelData.hpp"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>

namespace {

// A whole headless run that sits on the main menu for a minute of game time, boot included:
// argument 1 with the autopilot's demo behind the menu (all three levels parked once), 0 with
// the demo turned off in a copy of the assets (the still lot). Reported as the level run is:
// game seconds per wall second, and the per-frame cost of the physics and of everything else.
void SitOnTheMenuForAMinute(benchmark::State& state) {
    Bench::Scratch scratch;
    App::Options options;
    options.Headless = true;
    options.Assets = BUSBAY_SOURCE_ASSETS;
    options.Seconds = 60.0;
    if (state.range(0) == 0) {
        options.Assets = scratch.Path() / "assets";
        std::filesystem::copy(BUSBAY_SOURCE_ASSETS, options.Assets, std::filesystem::copy_options::recursive);
        std::filesystem::path settings = options.Assets / "settings" / "GameSettings.json";
        nlohmann::json document = nlohmann::json::parse(std::ifstream(settings));
        document["fields"]["_menuDemoEnabled"] = false;
        std::ofstream(settings) << document.dump(2);
    }
    Bench::TimeHeadlessRuns(state, options, scratch);
}
BENCHMARK(SitOnTheMenuForAMinute)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

/// What the demo's autopilot planned with on one of its layouts the first time round: the
/// layout's geometry and where the bus stood.
struct DemoLayoutPlan {
    std::string Name;
    Autopilot::LevelGeometry Level;
    Autopilot::Pose Start;
    double StartHinge = 0.0;
};

/// Sits on the menu until the demo's autopilot has made its first plan on layout `index`, and
/// keeps what it planned with. Read once per layout.
const DemoLayoutPlan& DemoLayout(int index) {
    static std::map<int, DemoLayoutPlan> cache;
    if (auto found = cache.find(index); found != cache.end()) {
        return found->second;
    }
    Bench::Scratch scratch;
    App::Options options;
    options.Headless = true;
    options.Assets = BUSBAY_SOURCE_ASSETS;
    options.DataDir = scratch.Path() / "data";
    App::MakeDataDir(options.DataDir);
    Engine::LogCapture quiet;
    Engine::VirtualClock clock;
    std::optional<DemoLayoutPlan> found;
    {
        App::GameSession session(options, clock);
        session.Start(std::nullopt);
        int shown = -1;
        const Gameplay::LevelObject* last = nullptr;
        for (int frame = 0; frame < 60 * 300 && !found; ++frame) {
            clock.Advance(1.0 / 60.0);
            session.World().Step();
            auto* demo =
                Engine::FindObjectOfType<Autopilot::MenuDemo>(session.World().Scenes().ActiveScene());
            if (!demo || !demo->CurrentLayout()) {
                continue;
            }
            if (demo->CurrentLayout() != last) {
                last = demo->CurrentLayout();
                ++shown;
            }
            const Autopilot::Pilot* pilot = demo->CurrentPilot();
            if (shown == index && pilot && pilot->Plans() >= 1 && pilot->FirstStart()) {
                const Data::LevelData* level = last->LevelData();
                found = DemoLayoutPlan{level ? level->SaveId() : last->GetGameObject().Name(), pilot->Level(),
                                       *pilot->FirstStart(), pilot->Bus().Hinge};
            }
        }
    }
    Core::GameManager::ResetStaticState();
    Engine::VehicleCameraRig::CameraChangeRequested = false;
    if (!found) {
        throw std::runtime_error("the menu's demo never planned its layout " + std::to_string(index));
    }
    return cache[index] = *found;
}

// The demo's first plan of one of its layouts, as its autopilot makes it the first time round
// (collision map included, the thinner margins tried too when none is found), on one core.
// Arg: the layout, in the order the demo shows them (0 is the first level).
void FirstPlanOfADemoLayout(benchmark::State& state) {
    const DemoLayoutPlan& layout = DemoLayout(static_cast<int>(state.range(0)));
    Autopilot::PlanRequest request;
    request.Start = layout.Start;
    request.StartHinge = layout.StartHinge;
    request.Goal = layout.Level.Goal;
    request.Bus = layout.Level.Bus;
    request.HeuristicWeight = Autopilot::MenuDemo::PLAN_WEIGHT;
    Autopilot::Plan plan;
    for (auto _ : state) {
        Autopilot::CollisionMap map(layout.Level.Obstacles);
        plan = Autopilot::PlanParkingFromWhereItStands(request, map);
        benchmark::DoNotOptimize(plan.Points.data());
    }
    state.SetLabel(layout.Name + (plan.Found() ? "" : ": no plan"));
    state.counters["expansions"] = plan.Expansions;
    state.counters["metres"] = plan.Length;
    state.counters["cusps"] = plan.Cusps;
}
BENCHMARK(FirstPlanOfADemoLayout)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

} // namespace
