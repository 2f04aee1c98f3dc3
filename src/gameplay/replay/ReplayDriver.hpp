#pragma once

#include "progress/replays/ReplayFile.hpp"

#include <cstddef>
#include <functional>
#include <optional>

namespace Engine {
class InputState;
class World;
} // namespace Engine

namespace Gameplay {

/// Drives a level from a replay, step by step: each key change is made just before the fixed
/// step of the physics that first drove with it when it was recorded (its step, counted from
/// the frame in which the level's scene was first up), whatever the frame clock, so the bus
/// drives as it did, on the system clock too. Once the level has ended (or, should it never
/// end, once the replay's `quit` moment has passed by a few seconds), it lets go of the keys
/// and calls `onEnd` a second later, once; Escape ends it at once. The driving is the replay's
/// alone: a driving key the player presses (W, S, A, D, Space and the arrows), a pad's sticks,
/// triggers and handbrake, the touch controls' pedals and wheel are let go again before the
/// physics reads them. A level scene loaded after the replay began (the level restarted) starts
/// it over: it waits for its scene again; the menu's scene loaded (the level left) ends it. A replay whose `Scene` is below 0 takes the
/// first level scene (build index 2 or above) that comes up. Keeps references to the world and
/// the input state; both must outlive it.
class ReplayDriver {
public:
    ReplayDriver(Engine::World& world, Engine::InputState& input, Data::Replay replay,
                 std::function<void()> onEnd);
    ~ReplayDriver();
    ReplayDriver(const ReplayDriver&) = delete;
    ReplayDriver& operator=(const ReplayDriver&) = delete;

    /// The level's scene is up and the replay is being played.
    bool Started() const { return _origin.has_value(); }
    bool Ended() const { return _ended; }

private:
    void Apply();
    /// Lets go of whatever the player drives with besides the replay's keys.
    void HoldOffPlayer();
    void Frame();
    void End();
    /// Lets go of the replay's keys.
    void LetGo();

    Engine::World& _world;
    Engine::InputState& _input;
    Data::Replay _replay;
    std::function<void()> _onEnd;
    int _inputHook = 0;
    int _stepHook = 0;
    int _sceneLoadedHandle = 0;
    /// The real time of the frame in which the level's scene was first up.
    std::optional<double> _origin;
    /// Fixed steps run since then, and the next change to make.
    int _steps = 0;
    std::size_t _next = 0;
    /// The driving keys as the replay holds them: W, S, A, D, Space.
    bool _held[5] = {};
    std::optional<double> _levelEndedAt;
    bool _ended = false;
};

} // namespace Gameplay
