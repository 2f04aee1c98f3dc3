#include "autopilot/Driver.hpp"

#include "core/EventManager.hpp"
#include "gameplay/LevelObject.hpp"
#include "gameplay/LevelRoot.hpp"
#include "gameplay/ParkingPlace.hpp"
#include "platform/engine/GameObject.hpp"
#include "platform/engine/Log.hpp"
#include "platform/engine/Scene.hpp"
#include "platform/engine/SceneManager.hpp"
#include "platform/engine/World.hpp"
#include "platform/input/InputState.hpp"
#include "platform/vehicle/VehicleBody.hpp"

#include <cmath>

namespace Autopilot {
namespace {

/// Standing still enough to plan from, m/s.
constexpr double STILL = 0.05;
/// How long a bus may stand at a path's end, outside the bay's acceptance, before a new plan.
constexpr double PATIENCE = 1.0;

} // namespace

Driver::Driver(Engine::World& world, Engine::InputState& input)
    : _world(world)
    , _input(input) {
    Core::EventManager::Gameplay::PlayerCollided.Subscribe(this, &Driver::GameplayOnPlayerCollided);
}

Driver::~Driver() {
    Core::EventManager::Gameplay::PlayerCollided.Unsubscribe(this, &Driver::GameplayOnPlayerCollided);
}

void Driver::GameplayOnPlayerCollided() {
    _replanWanted = true;
}

void Driver::SetKey(Engine::Key key, bool down) {
    if (_input.IsKeyHeld(key) == down) {
        return;
    }
    if (down) {
        _input.KeyDown(key);
    } else {
        _input.KeyUp(key);
    }
    _changes.push_back({_world.GetTime().RealTime, key, down});
}

void Driver::Apply(const DriveKeys& keys) {
    SetKey(Engine::Key::W, keys.Throttle);
    SetKey(Engine::Key::S, keys.Brake);
    SetKey(Engine::Key::A, keys.Left);
    SetKey(Engine::Key::D, keys.Right);
    _held = keys;
}

void Driver::Fail(const std::string& problem) {
    _failed = true;
    _problem = problem;
    Engine::Log::Info("Autopilot gave up: " + problem);
}

bool Driver::MakePlan() {
    if (_plans >= MAX_PLANS) {
        Fail("no plan brought the bus into the bay after " + std::to_string(MAX_PLANS) + " tries");
        return false;
    }
    ++_plans;
    if (!_firstStart) {
        _firstStart = _bus.At;
    }
    PlanRequest request;
    request.Start = _bus.At;
    request.Goal = _level->Goal;
    request.Bus = _level->Bus;
    CollisionMap map(_level->Obstacles);
    Plan plan = PlanParking(request, map);
    // Pressed against something after a hit, or squeezed in: plan with thinner margins, down to
    // a little inside the outline (the physics leaves touching bodies overlapping by a hair).
    for (double margin : {0.1, 0.0, -0.1}) {
        if (plan.Found()) {
            break;
        }
        request.Margin = margin;
        plan = PlanParking(request, map);
    }
    _lastPlan = plan;
    if (!plan.Found()) {
        Fail(OutcomeText(plan.Result));
        return false;
    }
    _tracker = PathTracker(plan.Points, _level->Driving);
    _tracking = true;
    _waiting = 0.0;
    return true;
}

void Driver::Step() {
    Engine::Scene& scene = _world.Scenes().ActiveScene();
    auto* root = Engine::FindObjectOfType<Gameplay::LevelRoot>(scene);
    Engine::VehicleBody* bus = root ? root->SpawnedPlayer() : nullptr;
    if (!root || !bus || !root->IsPlaying() || _world.Scenes().IsLoading()) {
        if (_level || _held != DriveKeys{}) {
            Apply({});
        }
        return;
    }
    if (_world.GetTime().TimeScale == 0.0) {
        // Paused: nothing moves, nothing to decide.
        return;
    }
    if (!_level) {
        std::string problem;
        _level = ScanLevel(*root, problem);
        if (!_level) {
            Fail(problem);
            return;
        }
        _levelStart = _world.GetTime().RealTime;
        _levelScene = scene.BuildIndex();
    }
    _bus = ReadBus(*bus, _level->RearAxle);
    if (_failed) {
        Apply(_tracker.Step(_bus));
        return;
    }
    bool still = std::abs(_bus.Speed) < STILL;
    if (!_tracking || _replanWanted || _tracker.OffPath()) {
        if (!still) {
            // Stop before planning again.
            DriveKeys stop;
            if (std::abs(_bus.Speed) > _level->Driving.HoldSpeed) {
                (_bus.Speed > 0.0 ? stop.Brake : stop.Throttle) = true;
            }
            stop.Left = _held.Left;
            stop.Right = _held.Right;
            Apply(stop);
            return;
        }
        _replanWanted = false;
        if (!MakePlan()) {
            Apply({});
            return;
        }
    }
    DriveKeys keys = _tracker.Step(_bus);
    if (_tracker.Finished()) {
        auto* place =
            root->CurrentLevelObject()->GetGameObject().GetComponentInChildren<Gameplay::ParkingPlace>();
        if (still && place && !place->CanBeParked()) {
            _waiting += _world.GetTime().DeltaTime;
            if (_waiting > PATIENCE) {
                _replanWanted = true;
            }
        }
    }
    Apply(keys);
}

} // namespace Autopilot
