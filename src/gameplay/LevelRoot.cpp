/*
 * Runs one attempt at the selected level, from choosing the layout and spawning the bus to the win
 * or loss. Awake discards the other layouts, and Start resets the shared figures, places the bus,
 * frames the first view and begins the attempt. From then on each frame reads the shared
 * variables, passes them to LevelAttempt for a decision and writes the result back, while
 * collisions take a similar path through CountHit. Win and Lose both stop the bus and the camera
 * rig before they announce the outcome.
 */
#include "gameplay/LevelRoot.hpp"

#include "core/EventManager.hpp"
#include "core/FloatVariable.hpp"
#include "core/GameManager.hpp"
#include "core/IntVariable.hpp"
#include "core/VariableInstallId.hpp"
#include "core/Watching.hpp"
#include "gameplay/LevelObject.hpp"
#include "gameplay/LevelSoundManager.hpp"
#include "gameplay/ParkingPlace.hpp"
#include "platform/assets/ComponentRegistry.hpp"
#include "platform/assets/LoadContext.hpp"
#include "platform/assets/ObjectBuilder.hpp"
#include "platform/di/DiContainer.hpp"
#include "platform/engine/GameObject.hpp"
#include "platform/engine/Time.hpp"
#include "platform/engine/Transform.hpp"
#include "platform/physics/BoxCollider.hpp"
#include "platform/prefs/PreferenceStore.hpp"
#include "platform/vehicle/VehicleBody.hpp"
#include "platform/vehicle/VehicleCameraRig.hpp"
#include "progress/BusData.hpp"
#include "progress/LevelData.hpp"

#include <stdexcept>

namespace Gameplay {

using Core::EventManager;
using Core::GameManager;
using Variables::VariableInstallId;

void LevelRoot::LoadFields(const Engine::JsonFields& fields) {
    fields.Read("_soundManager", _soundManager);
    fields.Require("_cameraController", _cameraController);
    Engine::CheckAfterLoad(fields, [this, fields] {
        if (GetGameObject().GetComponentsInChildren<LevelObject>().empty()) {
            fields.Fail("a LevelObject (a level's layout) on " + GetGameObject().Path() +
                        " or an active object below it");
        }
    });
}

// Keeps pointers to variables that belong to the container. This has to run before Start, which
// uses all three without a null check.
void LevelRoot::Inject(const Engine::DiContainer& container) {
    _starsAmount = &container.Resolve<Variables::IntVariable>(VariableInstallId::LevelStarsAmount);
    _playTime = &container.Resolve<Variables::FloatVariable>(VariableInstallId::LevelPlayTime);
    _parkingTimer = &container.Resolve<Variables::FloatVariable>(VariableInstallId::ParkingTimer);
}

void LevelRoot::SetCameraController(Engine::VehicleCameraRig* rig) {
    _cameraController = Engine::Ref<Engine::VehicleCameraRig>(rig);
}

void LevelRoot::SetSoundManager(LevelSoundManager* soundManager) {
    _soundManager = Engine::Ref<LevelSoundManager>(soundManager);
}

void LevelRoot::Awake() {
    // The layouts are collected before any is deactivated, because the search skips inactive
    // objects.
    for (LevelObject* layout : GetGameObject().GetComponentsInChildren<LevelObject>()) {
        _levelObjects.emplace_back(layout);
    }
    for (auto& layout : _levelObjects) {
        // Compares addresses, so a layout is kept only when it refers to the very same level
        // object as the selection.
        if (layout->LevelData() != GameManager::SelectedLevel()) {
            // Deactivation is immediate, so Start can tell the kept layouts by their active flag
            // before the destruction happens at the end of the frame.
            layout->GetGameObject().SetActive(false);
            Engine::Destroy(layout->GetGameObject());
        }
    }
    EventManager::Gameplay::PlayerCollided.Subscribe(this, &LevelRoot::GameplayOnPlayerCollided);
    EventManager::Gameplay::PauseChanged.Subscribe(this, &LevelRoot::GameplayOnPauseChanged);
}

void LevelRoot::OnDestroy() {
    EventManager::Gameplay::PlayerCollided.Unsubscribe(this, &LevelRoot::GameplayOnPlayerCollided);
    EventManager::Gameplay::PauseChanged.Unsubscribe(this, &LevelRoot::GameplayOnPauseChanged);
}

void LevelRoot::Start() {
    // These figures live outside this component, so they are reset before play begins; otherwise
    // the attempt would start from whatever they last held.
    _starsAmount->SetDefault();
    _playTime->SetValue(0.0f);
    _parkingTimer->SetDefault();

    for (auto& layout : _levelObjects) {
        // Skips references that are already gone as well as layouts switched off in Awake but not
        // yet destroyed. If several layouts match the selected level, the first is used.
        if (layout && layout->GetGameObject().ActiveSelf()) {
            _currentLevelObject = layout;
            break;
        }
    }
    if (!_currentLevelObject) {
        throw std::logic_error("No levels found on scene!");
    }

    const Data::BusData* bus = GameManager::SelectedBus;
    if (!bus || !bus->VehicleTemplate()) {
        throw std::logic_error("LevelRoot: no bus selected, or the selected bus has no vehicle template");
    }
    Engine::Transform& spawn = _currentLevelObject->SpawnPosition();
    Engine::GameObject& player = Engine::Instantiate(*bus->VehicleTemplate());
    player.GetTransform().SetPosition(spawn.Position());
    player.GetTransform().SetRotation(spawn.Rotation());
    auto* body = player.GetComponent<Engine::VehicleBody>();
    // The component is looked up on the new instance, so a template without one is noticed only
    // after the bus has been created.
    if (!body) {
        throw std::logic_error("LevelRoot: the bus template " + player.Name() + " has no VehicleBody");
    }
    _spawnedPlayer = Engine::Ref<Engine::VehicleBody>(body);
    CameraController().SetTarget(&player.GetTransform());
    // The first view shows the whole bus and the whole bay, then closes in on the bus.
    std::vector<glm::vec3> shown = BayCorners(*_currentLevelObject);
    // Adds the outline of the bus to that of the bay. The bus has already been moved to the spawn
    // point, so its world shapes describe where it starts. Triggers are left out because they are
    // not part of the solid bus, and a collider that yields no shape is passed over.
    for (const Engine::Collider* collider : player.GetComponentsInChildren<Engine::Collider>()) {
        Engine::ColliderShape shape;
        if (!collider->IsTrigger() && collider->WorldShape(shape)) {
            for (int i = 0; i < shape.PointCount; ++i) {
                glm::vec2 p = shape.Points[static_cast<size_t>(i)];
                // Collider shapes are flat: their second coordinate is world z, and the height is
                // set to 0. A point (2, 5) becomes (2, 0, 5).
                shown.emplace_back(p.x, 0.0f, p.y);
            }
        }
    }
    CameraController().ShowAtStart(shown);
    // Comes last, so that listeners of the start event find the bus placed and the camera aimed.
    // If anything above throws, the attempt stays in SettingUp and Update does nothing.
    StartAttempt();
}

// Gathers the outline points of the bay's trigger colliders, the opposite choice from the solid
// colliders used for the bus. Without a parking place the list is empty, and the opening view is
// then framed on the bus alone.
std::vector<glm::vec3> LevelRoot::BayCorners(const LevelObject& layout) {
    std::vector<glm::vec3> corners;
    const ParkingPlace* place = layout.GetParkingPlace();
    if (!place) {
        return corners;
    }
    std::vector<Engine::Collider*> colliders;
    place->GetGameObject().GetComponents(colliders);
    for (const Engine::Collider* collider : colliders) {
        Engine::ColliderShape shape;
        if (collider->IsTrigger() && collider->WorldShape(shape)) {
            for (int i = 0; i < shape.PointCount; ++i) {
                glm::vec2 p = shape.Points[static_cast<size_t>(i)];
                corners.emplace_back(p.x, 0.0f, p.y);
            }
        }
    }
    return corners;
}

void LevelRoot::Update() {
    // Once the attempt is won or lost this stays false, so neither the clock nor the countdown
    // moves again.
    if (_attempt.IsPlaying()) {
        PlayFrame();
    }
}

// The state changes before the event goes out, so anything a listener sets off already meets an
// attempt in play. The event also clears the won and lost flags in CameraImageRenderModifier.
void LevelRoot::StartAttempt() {
    _attempt.Begin();
    EventManager::Gameplay::OnLevelStarted();
}

void LevelRoot::PlayFrame() {
    Engine::VehicleBody* body = _spawnedPlayer.Get();
    if (!body) {
        throw std::logic_error("LevelRoot: the spawned bus no longer exists");
    }
    // The default value of the timer serves as the full countdown, which is how LevelAttempt can
    // tell an interrupted countdown from one that never started.
    const LevelAttempt::Frame frame = _attempt.PlayFrame({.PlayTime = _playTime->Value(),
                                                          .ParkingTimer = _parkingTimer->Value(),
                                                          .FullCountdown = _parkingTimer->DefaultValue(),
                                                          .Delta = Engine::Time::DeltaTime(),
                                                          .Placed = _currentLevelObject->CanBeParked(),
                                                          .ForwardSpeed = body->ForwardSpeed()});
    // Has to come before Win, which reads the time back from this variable. With 12.49 seconds
    // played and a frame of 0.02, the record is taken from 12.51 and becomes 13; without this
    // write it would be 12.
    _playTime->SetValue(frame.PlayTime);
    switch (frame.Timer) {
    case LevelAttempt::Countdown::Counted:
        _parkingTimer->SetValue(frame.ParkingTimer);
        break;
    case LevelAttempt::Countdown::Restarted:
        // Gives the same value as frame.ParkingTimer, since the full length passed in was this
        // default.
        _parkingTimer->SetDefault();
        break;
    // Nothing is written, so the HUD is not notified of a countdown that did not change.
    case LevelAttempt::Countdown::Untouched:
        break;
    }
    if (frame.Won) {
        Win();
    }
}

void LevelRoot::Win() {
    // Runs before the level check, so the bus and the camera rig are stopped even if that check
    // throws.
    EndAttempt();
    Data::LevelData* level = GameManager::SelectedLevel();
    if (!level) {
        throw std::logic_error("LevelRoot: no level selected");
    }
    // The win's records, and whatever its listeners store, reach the disk in one write: a kill
    // leaves the old record or the new one, never the stars of one with the time of the other.
    Engine::PreferenceStore::Batch oneWrite(Engine::PreferenceStore::Current());
    // A watched replay's win is no record of the player's.
    if (Core::Watching::RecordsCount() && level->TrySetRecordedStars(_starsAmount->Value())) {
        // The time is stored only when the level accepts the stars, so the two records come from
        // the same win. During a watched replay the condition stops at its first half and the
        // stars are not offered either.
        level->SetBestTime(LevelAttempt::RecordedSeconds(_playTime->Value()));
    }
    EventManager::Gameplay::OnPlayerWon();
}

void LevelRoot::Lose() {
    EndAttempt();
    EventManager::Gameplay::OnPlayerLost();
}

// Tolerates a bus that no longer exists but throws without a camera rig. The attempt's own state
// has already been changed by LevelAttempt when this is called.
void LevelRoot::EndAttempt() {
    if (Engine::VehicleBody* body = _spawnedPlayer.Get()) {
        body->SetEnabled(false);
    }
    CameraController().SetEnabled(false);
}

void LevelRoot::GameplayOnPlayerCollided() {
    CountHit();
}

void LevelRoot::CountHit() {
    const LevelAttempt::Hit hit = _attempt.CountHit(_starsAmount->Value());
    // Published before Lose, so listeners of the loss event read the final star count and not the
    // one before the hit.
    _starsAmount->SetValue(hit.Stars);
    if (hit.Lost) {
        Lose();
    }
    // The sound manager is optional. The warning also plays for the hit that loses the attempt,
    // after the loss has been announced.
    if (LevelSoundManager* sound = _soundManager.Get()) {
        sound->PlayCollisionWarning();
    }
}

void LevelRoot::GameplayOnPauseChanged(bool isPaused) {
    CameraController().SetEnabled(!isPaused);
}

// The one place where the rig reference is checked. The field is required at load, but the
// reference can still be empty later, for instance when SetCameraController was given null.
Engine::VehicleCameraRig& LevelRoot::CameraController() const {
    Engine::VehicleCameraRig* rig = _cameraController.Get();
    if (!rig) {
        throw std::logic_error("LevelRoot " + Name() + " has no camera rig");
    }
    return *rig;
}

REGISTER_COMPONENT(LevelRoot)

} // namespace Gameplay
