/*
 * Turns a key press into a drawn route: the level scan supplies the goal, the bus shape and the
 * obstacles, the planner searches from the bus's current pose, and the resulting path is thinned
 * into points for a line shape. `_line` is the only state kept between frames, and whether it
 * still refers to an object decides if a toggle hides or shows. Each failure in Show returns
 * before the line object is created, so a failed attempt leaves `_line` empty.
 */
#include "autopilot/RouteHint.hpp"

#include "autopilot/LevelScan.hpp"
#include "autopilot/Planner.hpp"
#include "gameplay/LevelRoot.hpp"
#include "platform/assets/ComponentRegistry.hpp"
#include "platform/engine/GameObject.hpp"
#include "platform/engine/Log.hpp"
#include "platform/engine/World.hpp"
#include "platform/input/Input.hpp"
#include "platform/render/ShapeRenderer.hpp"

#include <cmath>

namespace Autopilot {
namespace {

/// The line: width (metres), colour, and one point every so many path points.
constexpr float LINE_WIDTH = 0.35f;
constexpr Engine::Color LINE_COLOR{0.45f, 0.85f, 1.0f, 0.35f};
constexpr size_t POINT_EVERY = 5;

} // namespace

REGISTER_COMPONENT(RouteHint)

void RouteHint::Update() {
    if (Engine::Input::GetKeyDown(Engine::Key::H)) {
        Toggle();
    }
}

// Drops only the reference; the line object was created under this object's transform and is not
// destroyed here.
void RouteHint::OnDestroy() {
    _line.Reset();
}

void RouteHint::Toggle() {
    if (IsShown()) {
        Hide();
    } else {
        Show();
    }
}

void RouteHint::Hide() {
    if (Engine::GameObject* line = _line.Get()) {
        Engine::World::Current().Destroy(*line);
    }
    // Cleared at once, so IsShown reports false straight after hiding.
    _line.Reset();
}

void RouteHint::Show() {
    auto* root = GetGameObject().GetComponent<Gameplay::LevelRoot>();
    if (!root || !root->SpawnedPlayer()) {
        Engine::Log::Info("Route hint: no bus to plan for");
        return;
    }
    std::string problem;
    std::optional<LevelGeometry> level = ScanLevel(*root, problem);
    if (!level) {
        Engine::Log::Info("Route hint: " + problem);
        return;
    }
    PlanRequest request;
    request.Start = ReadBus(*root->SpawnedPlayer(), level->RearAxle).At;
    request.Goal = level->Goal;
    request.Bus = level->Bus;
    CollisionMap map(level->Obstacles);
    // Runs to completion within this call, so the route reflects obstacles as scanned now and does
    // not follow later changes.
    Plan plan = PlanParkingFromWhereItStands(request, map);
    if (!plan.Found()) {
        Engine::Log::Info(std::string("Route hint: ") + OutcomeText(plan.Result));
        return;
    }
    // The line follows the middle of the bus: from the rear axle, forward by half the outline.
    double middle = 0.5 * (level->Bus.Outline.Front + level->Bus.Outline.Rear);
    std::vector<glm::vec2> points;
    auto add = [&](const Pose& p) {
        points.push_back({static_cast<float>(p.X + middle * std::cos(p.Theta)),
                          static_cast<float>(p.Y + middle * std::sin(p.Theta))});
    };
    add(request.Start);
    // Starts at index 4 because the start pose is already added; 12 path points give indices 4 and
    // 9, and the last, 11, is added after the loop.
    for (size_t i = POINT_EVERY - 1; i < plan.Points.size(); i += POINT_EVERY) {
        add(plan.Points[i].At);
    }
    add(plan.Points.back().At);

    Engine::GameObject& line = Engine::World::Current().CreateGameObject("RouteHint", &GetTransform());
    auto& shape = line.AddComponent<Engine::ShapeRenderer>();
    shape.SetKind(Engine::ShapeKind::Line);
    shape.SetPoints(std::move(points));
    shape.SetLineWidth(LINE_WIDTH);
    shape.SetLayer(LAYER);
    shape.GetMaterial().SetColor("_Color", LINE_COLOR);
    _line = Engine::Ref<Engine::GameObject>(&line);
}

} // namespace Autopilot
