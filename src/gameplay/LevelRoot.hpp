#pragma once

#include "gameplay/LevelAttempt.hpp"
#include "platform/engine/Behaviour.hpp"
#include "platform/engine/Object.hpp"

#include <glm/vec3.hpp>

#include <vector>

namespace Engine {
class VehicleBody;
class VehicleCameraRig;
} // namespace Engine
namespace Variables {
class FloatVariable;
class IntVariable;
} // namespace Variables

namespace Gameplay {

class LevelObject;
class LevelSoundManager;

/// Runs one attempt at the selected level: keeps only that level's layout, spawns the selected
/// bus at its spawn point and gives it to the camera rig, then plays the attempt by its rules
/// (LevelAttempt: the play time, the parking countdown while the bus stands still and correctly
/// placed, a star for every counted collision) and announces the win (after writing the level's
/// records) or the loss. The stars left, the play time and the parking timer are published in
/// three shared variables. Every counted collision, the losing one too (after `PlayerLost`),
/// sounds the level's collision warning when a sound manager is authored (`_soundManager`,
/// optional).
class LevelRoot final : public Engine::Behaviour {
    BUSBAY_COMPONENT(LevelRoot)
public:
    /// Fastest signed forward speed (m/s, either way, inclusive) that counts as standing still.
    static constexpr float STANDSTILL_SPEED = LevelAttempt::STANDSTILL_SPEED;

    void LoadFields(const Engine::JsonFields& fields) override;
    void Inject(const Engine::DiContainer& container) override;

    /// The spawned bus, or null before the spawn.
    Engine::VehicleBody* SpawnedPlayer() const { return _spawnedPlayer.Get(); }
    LevelObject* CurrentLevelObject() const { return _currentLevelObject.Get(); }
    bool IsPlaying() const { return _attempt.IsPlaying(); }
    /// How the attempt stands: setting up, playing, won or lost.
    AttemptState Attempt() const { return _attempt.State(); }
    /// The shared play-time variable it counts into (injected; null before).
    const Variables::FloatVariable* PlayTime() const { return _playTime; }

    /// The world corners of the layout's bay (its trigger volume), none without a bay.
    static std::vector<glm::vec3> BayCorners(const LevelObject& layout);

    void SetCameraController(Engine::VehicleCameraRig* rig);
    void SetSoundManager(LevelSoundManager* soundManager);

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void GameplayOnPlayerCollided();
    void GameplayOnPauseChanged(bool isPaused);
    // The attempt's moments, in the order they come: it starts once the bus is on the lot, each
    // frame of play and each counted hit go through its rules, and it ends won or lost.
    void StartAttempt();
    void PlayFrame();
    void CountHit();
    void Win();
    void Lose();
    /// What every end does first: the bus and the camera stop.
    void EndAttempt();
    Engine::VehicleCameraRig& CameraController() const;

    Engine::Ref<LevelSoundManager> _soundManager;
    Engine::Ref<Engine::VehicleCameraRig> _cameraController;
    Variables::IntVariable* _starsAmount = nullptr;
    Variables::FloatVariable* _playTime = nullptr;
    Variables::FloatVariable* _parkingTimer = nullptr;
    std::vector<Engine::Ref<LevelObject>> _levelObjects;
    Engine::Ref<Engine::VehicleBody> _spawnedPlayer;
    Engine::Ref<LevelObject> _currentLevelObject;
    LevelAttempt _attempt;
};

} // namespace Gameplay
