/*
 * Turns the bus's inputs, read after each fixed step, into one attempt's list of key changes, and
 * hands that over on a win. The input hook sets the zero for times and step numbers when a scene
 * comes up. The level-started event opens an attempt against that zero, the step hook feeds the
 * key log, and a win or loss closes it. A start event that arrives before the input hook has seen
 * the scene records nothing.
 */
#include "gameplay/replay/InputRecorder.hpp"

#include "core/EventManager.hpp"
#include "core/GameManager.hpp"
#include "core/Watching.hpp"
#include "gameplay/LevelRoot.hpp"
#include "platform/engine/Scene.hpp"
#include "platform/engine/SceneManager.hpp"
#include "platform/engine/World.hpp"
#include "platform/vehicle/VehicleBody.hpp"
#include "progress/LevelData.hpp"

namespace Gameplay {

InputRecorder::InputRecorder(Engine::World& world)
    : _world(world) {
    using Core::EventManager;
    EventManager::Gameplay::LevelStarted.SubscribeCallable(this, 0, [this] { LevelStarted(); });
    EventManager::Gameplay::PlayerWon.SubscribeCallable(this, 1, [this] { LevelEnded(true); });
    EventManager::Gameplay::PlayerLost.SubscribeCallable(this, 2, [this] { LevelEnded(false); });
    // The same moment a script's wait-scene takes as the scene's: the first frame, at input,
    // in which it is active and done loading.
    _inputHook = world.AddFrameHook(Engine::FramePhase::Input, [this] {
        const Engine::SceneManager& scenes = _world.Scenes();
        if (!scenes.IsLoading() && scenes.ActiveBuildIndex() != _loadedScene) {
            _loadedScene = scenes.ActiveBuildIndex();
            _loadedAt = _world.GetTime().ScaledTime;
            _loadedPhase = _world.FixedStepRemainder();
            _steps = 0;
        } else if (scenes.IsLoading()) {
            // Forgetting the index lets a reload of the same scene count as new, with fresh zeros.
            _loadedScene = -1;
        }
    });
    // Added after the physics' own hook: runs after each step, with what that step read.
    _stepHook = world.AddFrameHook(Engine::FramePhase::FixedStep, [this] {
        // Sampled before counting, so steps number from 0: a change first seen in the fourth step
        // is stamped 3, and ReplayDriver makes it once three steps have run.
        Sample();
        ++_steps;
    });
}

InputRecorder::~InputRecorder() {
    using Core::EventManager;
    // The callbacks capture `this`, so each is removed under the number it was subscribed with.
    EventManager::Gameplay::LevelStarted.UnsubscribeCallable(this, 0);
    EventManager::Gameplay::PlayerWon.UnsubscribeCallable(this, 1);
    EventManager::Gameplay::PlayerLost.UnsubscribeCallable(this, 2);
    _world.RemoveFrameHook(_inputHook);
    _world.RemoveFrameHook(_stepHook);
}

void InputRecorder::LevelStarted() {
    const Data::LevelData* level = Core::GameManager::SelectedLevel();
    const int scene = _world.Scenes().ActiveBuildIndex();
    auto* root = Engine::FindObjectOfType<LevelRoot>(_world.Scenes().ActiveScene());
    // A watched replay is not recorded again.
    _recording = level && root && root->SpawnedPlayer() && scene >= 2 && scene == _loadedScene &&
                 Core::Watching::RecordsCount();
    // A refused start leaves the previous attempt in place for `Current()`.
    if (!_recording) {
        return;
    }
    _root = Engine::Ref<LevelRoot>(root);
    _bus = Engine::Ref<Engine::VehicleBody>(root->SpawnedPlayer());
    _attempt = Attempt{level->SaveId(), Core::GameManager::SelectedBus, scene, {}, 0.0, true, _loadedPhase};
    _keys.Begin();
}

void InputRecorder::LevelEnded(bool won) {
    if (!_recording) {
        return;
    }
    // A second end event for the same attempt now returns early.
    _recording = false;
    _attempt->End = _world.GetTime().ScaledTime - _loadedAt;
    _attempt->Changes = _keys.Changes();
    _attempt->KeysOnly = _keys.KeysOnly();
    if (won && _onWin) {
        _onWin(*_attempt);
    }
}

void InputRecorder::Sample() {
    if (!_recording) {
        return;
    }
    const LevelRoot* root = _root.Get();
    const Engine::VehicleBody* bus = _bus.Get();
    // Steps skipped here still count in `_steps`, and the key log keeps its held keys across them.
    if (!root || !bus || !root->IsPlaying()) {
        return;
    }
    _keys.Step(bus->Throttle(), bus->Brake(), bus->SteerInput(), bus->Handbrake(),
               _world.GetTime().ScaledTime - _loadedAt, _steps);
}

} // namespace Gameplay
