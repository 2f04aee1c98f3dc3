#pragma once

#include "autopilot/Pilot.hpp"
#include "platform/input/Key.hpp"

#include <optional>
#include <string>
#include <vector>

namespace Engine {
class InputState;
class World;
} // namespace Engine

namespace Autopilot {

/// One change of a driving key, at a moment of real time (seconds since the run began).
struct KeyChange {
    double Time = 0.0;
    Engine::Key KeyName = Engine::Key::Unknown;
    bool Down = false;
};

/// Plays the running level with the keyboard's driving keys: once the level's bus stands at its
/// spawn point it reads the level's geometry and lets a Pilot drive, pressing W, S, A and D in
/// the input state exactly as a player would, so the physics, the collisions and the win are the
/// game's own. It stops in the bay and waits for the countdown; a collision makes it plan again
/// once the bus stands. A level without a way into the bay ends it: `Failed()` with the reason.
///
/// Step once a frame, in the input phase, after any other input of the frame. Keeps references
/// to the world and the input state; both must outlive it. Records every key change.
class Driver {
public:
    static constexpr int MAX_PLANS = Pilot::MAX_PLANS;

    Driver(Engine::World& world, Engine::InputState& input);
    ~Driver();
    Driver(const Driver&) = delete;
    Driver& operator=(const Driver&) = delete;

    void Step();

    /// Planning is over for good: the level has no way in, or too many plans failed.
    bool Failed() const { return _failed || (_pilot && _pilot->Failed()); }
    const std::string& Problem() const { return _pilot && _pilot->Failed() ? _pilot->Problem() : _problem; }
    /// The plans made so far (the first one and every re-plan).
    int Plans() const { return _pilot ? _pilot->Plans() : 0; }
    /// The bus's rear axle as of the last step.
    const Pose& BusPose() const { return _bus.At; }
    const std::vector<KeyChange>& KeyChanges() const { return _changes; }
    /// Real time of the first frame in which the level's bus was driven, and the build index of
    /// the level's scene, once known.
    std::optional<double> LevelStart() const { return _levelStart; }
    int LevelScene() const { return _levelScene; }

    /// The level's geometry as read when its bus was first driven, and where the first plan
    /// started (for benchmarks and tools).
    std::optional<LevelGeometry> Level() const;
    std::optional<Pose> FirstStart() const;

private:
    void GameplayOnPlayerCollided();
    void Apply(const DriveKeys& keys);
    void SetKey(Engine::Key key, bool down);

    Engine::World& _world;
    Engine::InputState& _input;
    std::optional<Pilot> _pilot;
    BusState _bus;
    DriveKeys _held;
    std::vector<KeyChange> _changes;
    std::optional<double> _levelStart;
    int _levelScene = -1;
    /// The level could not be read (the reason in `_problem`).
    bool _failed = false;
    std::string _problem;
};

} // namespace Autopilot
