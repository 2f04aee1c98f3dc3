#include "gameplay/replay/ReplayDriver.hpp"

#include "core/EventManager.hpp"
#include "platform/engine/SceneManager.hpp"
#include "platform/engine/World.hpp"
#include "platform/input/InputState.hpp"
#include "platform/input/Key.hpp"
#include "platform/vehicle/MobileDriveInput.hpp"

namespace Gameplay {
namespace {

/// Seconds of real time from the level's end to the end of the replay, as a recorded one quits.
constexpr double AFTER_LEVEL_END = 1.0;
/// A level that never ends (a replay of another build) is given this long past the replay's
/// quit before the replay ends anyway.
constexpr double GRACE = 5.0;
using Data::REPLAY_KEYS;

} // namespace

ReplayDriver::ReplayDriver(Engine::World& world, Engine::InputState& input, Data::Replay replay,
                           std::function<void()> onEnd)
    : _world(world)
    , _input(input)
    , _replay(std::move(replay))
    , _onEnd(std::move(onEnd)) {
    using Core::EventManager;
    const auto ended = [this] {
        if (_origin && !_levelEndedAt) {
            _levelEndedAt = _world.GetTime().RealTime;
        }
    };
    EventManager::Gameplay::PlayerWon.SubscribeCallable(this, 0, ended);
    EventManager::Gameplay::PlayerLost.SubscribeCallable(this, 1, ended);
    _inputHook = world.AddFrameHook(Engine::FramePhase::Input, [this] { Frame(); });
    // After the physics' own hook: the changes for the next step are made after this one.
    _stepHook = world.AddFrameHook(Engine::FramePhase::FixedStep, [this] {
        if (_origin && !_ended) {
            ++_steps;
            Apply();
            HoldOffPlayer();
        }
    });
    _sceneLoadedHandle = world.Scenes().SceneLoaded.Add([this](int scene) {
        if (_origin && !_ended && scene < 2) {
            // Left for the menu (the pause screen's Menu): the watched run is over, and a Play
            // from there is the player's own.
            End();
            return;
        }
        if (_origin && !_ended) {
            LetGo();
            _origin.reset();
            _levelEndedAt.reset();
            _next = 0;
            _steps = 0;
        }
    });
}

ReplayDriver::~ReplayDriver() {
    using Core::EventManager;
    EventManager::Gameplay::PlayerWon.UnsubscribeCallable(this, 0);
    EventManager::Gameplay::PlayerLost.UnsubscribeCallable(this, 1);
    _world.RemoveFrameHook(_inputHook);
    _world.RemoveFrameHook(_stepHook);
    _world.Scenes().SceneLoaded.Remove(_sceneLoadedHandle);
}

void ReplayDriver::Frame() {
    if (_ended) {
        return;
    }
    const double now = _world.GetTime().RealTime;
    if (!_origin) {
        const Engine::SceneManager& scenes = _world.Scenes();
        const int scene = scenes.ActiveBuildIndex();
        if (scenes.IsLoading() || (_replay.Scene >= 0 ? scene != _replay.Scene : scene < 2)) {
            return;
        }
        _origin = now;
        _steps = 0;
        if (_replay.Header.Phase) {
            // The steps fall on the frames as they did, so what counts frames counts the same.
            _world.SetFixedStepRemainder(*_replay.Header.Phase);
        }
        Apply();
        HoldOffPlayer();
        return;
    }
    if (_input.IsKeyPressed(Engine::Key::Escape)) {
        End();
        return;
    }
    Apply();
    // While the game stands still (paused) the arrows are the pause screen's, not the bus's.
    if (_world.GetTime().TimeScale > 0.0) {
        HoldOffPlayer();
    }
    const bool levelDone = _levelEndedAt && now >= *_levelEndedAt + AFTER_LEVEL_END;
    const bool overdue = !_levelEndedAt && now - *_origin >= _replay.QuitAt.value_or(0.0) + GRACE &&
                         _next >= _replay.Changes.size();
    if (levelDone || overdue) {
        End();
    }
}

void ReplayDriver::Apply() {
    while (_next < _replay.Changes.size() && _replay.Changes[_next].Step <= _steps) {
        const Data::ReplayKeyChange& change = _replay.Changes[_next++];
        for (int i = 0; i < 5; ++i) {
            if (change.Key == REPLAY_KEYS[i]) {
                _held[i] = change.Down;
            }
        }
    }
    for (int i = 0; i < 5; ++i) {
        const std::optional<Engine::Key> key = Engine::ParseKeyName(REPLAY_KEYS[i]);
        if (key && _input.IsKeyHeld(*key) != _held[i]) {
            if (_held[i]) {
                _input.KeyDown(*key);
            } else {
                _input.KeyUp(*key);
            }
        }
    }
}

void ReplayDriver::HoldOffPlayer() {
    for (const Engine::Key key :
         {Engine::Key::Up, Engine::Key::Down, Engine::Key::Left, Engine::Key::Right}) {
        if (_input.IsKeyHeld(key)) {
            _input.KeyUp(key);
        }
    }
    for (const Engine::GamepadAxis axis :
         {Engine::GamepadAxis::LeftX, Engine::GamepadAxis::LeftTrigger, Engine::GamepadAxis::RightTrigger}) {
        if (_input.GamepadAxisValue(axis) != 0.0f) {
            _input.SetGamepadAxis(axis, 0.0f);
        }
    }
    if (_input.IsGamepadButtonHeld(Engine::GamepadButton::East)) {
        _input.GamepadButtonUp(Engine::GamepadButton::East);
    }
    if (Engine::MobileDriveInput* touch = Engine::MobileDriveInput::VehicleSlot) {
        touch->Forward = 0.0f;
        touch->Backward = 0.0f;
        touch->Steer = 0.0f;
    }
}

void ReplayDriver::LetGo() {
    for (int i = 0; i < 5; ++i) {
        if (const std::optional<Engine::Key> key = Engine::ParseKeyName(REPLAY_KEYS[i]); key && _held[i]) {
            _input.KeyUp(*key);
        }
        _held[i] = false;
    }
}

void ReplayDriver::End() {
    _ended = true;
    LetGo();
    if (_onEnd) {
        _onEnd();
    }
}

} // namespace Gameplay
