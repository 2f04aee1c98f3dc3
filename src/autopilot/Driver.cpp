/*
 * Drives the running level by feeding the bus's measured state to a pilot and turning its answer
 * into key presses. The first step in play scans the level and creates the pilot, which later
 * steps reuse. Collision events reach that same pilot outside the step, and are dropped while
 * there is none.
 */
#include "autopilot/Driver.hpp"

#include "core/EventManager.hpp"
#include "gameplay/LevelObject.hpp"
#include "gameplay/LevelRoot.hpp"
#include "gameplay/ParkingPlace.hpp"
#include "platform/engine/Log.hpp"
#include "platform/engine/Scene.hpp"
#include "platform/engine/SceneManager.hpp"
#include "platform/engine/World.hpp"
#include "platform/input/InputState.hpp"
#include "platform/vehicle/VehicleBody.hpp"

namespace Autopilot {

Driver::Driver(Engine::World& world, Engine::InputState& input)
    : _world(world)
    , _input(input) {
    // Registers this object's own address, so the destructor has to undo it before the object
    // goes.
    Core::EventManager::Gameplay::PlayerCollided.Subscribe(this, &Driver::GameplayOnPlayerCollided);
}

Driver::~Driver() {
    Core::EventManager::Gameplay::PlayerCollided.Unsubscribe(this, &Driver::GameplayOnPlayerCollided);
}

void Driver::GameplayOnPlayerCollided() {
    if (_pilot) {
        _pilot->Hit();
    }
}

std::optional<LevelGeometry> Driver::Level() const {
    return _pilot ? std::optional<LevelGeometry>(_pilot->Level()) : std::nullopt;
}

std::optional<Pose> Driver::FirstStart() const {
    return _pilot ? _pilot->FirstStart() : std::nullopt;
}

void Driver::SetKey(Engine::Key key, bool down) {
    // Compares with the input state rather than `_held`, so a key already in the wanted position
    // gives neither an event nor a log entry.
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

void Driver::Step() {
    Engine::Scene& scene = _world.Scenes().ActiveScene();
    auto* root = Engine::FindObjectOfType<Gameplay::LevelRoot>(scene);
    Engine::VehicleBody* bus = root ? root->SpawnedPlayer() : nullptr;
    if (!root || !bus || !root->IsPlaying() || _world.Scenes().IsLoading()) {
        // Before a pilot exists and with nothing held, the keys are left alone, so a person's own
        // presses are not released.
        if (_pilot || _held != DriveKeys{}) {
            Apply({});
        }
        return;
    }
    if (_world.GetTime().TimeScale == 0.0 || _failed) {
        // Paused: nothing moves, nothing to decide.
        return;
    }
    if (!_pilot) {
        std::string problem;
        std::optional<LevelGeometry> level = ScanLevel(*root, problem);
        if (!level) {
            _failed = true;
            _problem = problem;
            Engine::Log::Info("Autopilot gave up: " + problem);
            return;
        }
        _pilot.emplace(std::move(*level));
        _levelStart = _world.GetTime().RealTime;
        _levelScene = scene.BuildIndex();
    }
    // Uses the scanned axle offset, so the pose has the same origin as the scanned outline.
    _bus = ReadBus(*bus, _pilot->Level().RearAxle);
    auto* place = root->CurrentLevelObject()->GetParkingPlace();
    Apply(_pilot->Step(_bus, !place || place->CanBeParked(), _world.GetTime().DeltaTime));
}

} // namespace Autopilot
