/*
 * Drives the HUD from events: pause, win, loss and level start decide which popup is up and
 * whether the gameplay-only objects show, while three injected variables feed the clock, the stars
 * and the parking bar. Awake subscribes and OnDestroy undoes it, so hiding the HUD does not detach
 * these handlers. Each level start rebinds the HUD to the cameras of the active scene. Whether the
 * top-view camera is enabled is worked out afresh from what is on screen, in each late update and
 * also on hiding and rebinding.
 */
#include "ui/gameplay/Overlay.hpp"

#include "core/EventManager.hpp"
#include "core/FloatVariable.hpp"
#include "core/IntVariable.hpp"
#include "core/VariableInstallId.hpp"
#include "core/Watching.hpp"
#include "platform/assets/ComponentRegistry.hpp"
#include "platform/assets/LoadContext.hpp"
#include "platform/di/DiContainer.hpp"
#include "platform/engine/GameObject.hpp"
#include "platform/engine/Log.hpp"
#include "platform/engine/Scene.hpp"
#include "platform/engine/Task.hpp"
#include "platform/engine/Transform.hpp"
#include "platform/engine/World.hpp"
#include "platform/render/Camera.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/Text.hpp"
#include "platform/ui/UiSystem.hpp"
#include "platform/vehicle/VehicleCameraRig.hpp"
#include "ui/gameplay/LooseScreen.hpp"
#include "ui/gameplay/PauseScreen.hpp"
#include "ui/gameplay/PlayTimeFormat.hpp"
#include "ui/gameplay/WinScreen.hpp"

#include <string>

namespace UI::Gameplay {
namespace {

using Core::EventManager;
using Variables::VariableInstallId;

// Uses no member of the HUD, so it does not depend on the screen still existing after the wait.
// Each showing starts its own wait.
Engine::Task<> RaiseOpenedAfterDelay() {
    // Real time, and not cancelled when the HUD is hidden meanwhile.
    co_await Engine::Delay(Overlay::OPENED_DELAY_MS);
    EventManager::UI::OnGameplayUIOpened();
}

void HideIfSet(Base::UIScreen* screen) {
    if (screen) {
        screen->HideInstant();
    }
}

} // namespace

void Overlay::LoadFields(const Engine::JsonFields& fields) {
    InstantScreen::LoadFields(fields);
    fields.Read("_starAmountText", _starAmountText);
    fields.Read("_playTimeText", _playTimeText);
    fields.Read("_parkingProgressFiller", _parkingProgressFiller);
    fields.Read("_topCameraView", _topCameraView);
    fields.Read("_gameplayOnlyObjects", _gameplayOnlyObjects);
    fields.Read("_winScreen", _winScreen);
    fields.Read("_looseScreen", _looseScreen);
    fields.Read("_pauseScreen", _pauseScreen);
    fields.Read("_replayLabel", _replayLabel);
}

void Overlay::Inject(const Engine::DiContainer& container) {
    // Two of the variables have the same type, so the id tells them apart; an unbound one stays
    // null and is skipped when subscribing.
    _levelPlayTime = container.TryResolve<Variables::FloatVariable>(VariableInstallId::LevelPlayTime);
    _levelStarAmount = container.TryResolve<Variables::IntVariable>(VariableInstallId::LevelStarsAmount);
    _parkingTimer = container.TryResolve<Variables::FloatVariable>(VariableInstallId::ParkingTimer);
}

void Overlay::Awake() {
    InstantScreen::Awake();
    EventManager::Gameplay::PauseChanged.Subscribe(this, &Overlay::GameplayOnPauseChanged);
    EventManager::Gameplay::PlayerLost.Subscribe(this, &Overlay::GameplayOnPlayerLost);
    EventManager::Gameplay::PlayerWon.Subscribe(this, &Overlay::GameplayOnPlayerWon);
    EventManager::Gameplay::LevelStarted.Subscribe(this, &Overlay::GameplayOnLevelStarted);
    if (_levelPlayTime) {
        _levelPlayTime->ValueChanged.Subscribe(this, &Overlay::LevelPlayTimeOnValueChanged);
    }
    if (_levelStarAmount) {
        _levelStarAmount->ValueChanged.Subscribe(this, &Overlay::LevelStarAmountOnValueChanged);
    }
    if (_parkingTimer) {
        _parkingTimer->ValueChanged.Subscribe(this, &Overlay::ParkingTimerOnValueChanged);
    }
    _subscribed = true;
}

void Overlay::OnDestroy() {
    if (_subscribed) {
        EventManager::Gameplay::PauseChanged.Unsubscribe(this, &Overlay::GameplayOnPauseChanged);
        EventManager::Gameplay::PlayerLost.Unsubscribe(this, &Overlay::GameplayOnPlayerLost);
        EventManager::Gameplay::PlayerWon.Unsubscribe(this, &Overlay::GameplayOnPlayerWon);
        EventManager::Gameplay::LevelStarted.Unsubscribe(this, &Overlay::GameplayOnLevelStarted);
        if (_levelPlayTime) {
            _levelPlayTime->ValueChanged.Unsubscribe(this, &Overlay::LevelPlayTimeOnValueChanged);
        }
        if (_levelStarAmount) {
            _levelStarAmount->ValueChanged.Unsubscribe(this, &Overlay::LevelStarAmountOnValueChanged);
        }
        if (_parkingTimer) {
            _parkingTimer->ValueChanged.Unsubscribe(this, &Overlay::ParkingTimerOnValueChanged);
        }
        _subscribed = false;
    }
    // The rig's handler holds a plain pointer to this HUD, so it must be removed before the HUD is
    // gone.
    UnbindRig();
    InstantScreen::OnDestroy();
}

// Looks the bar up through the filler on each call; a filler that is unset or has no parent gives
// null, which the callers take as having no bar to switch.
Engine::GameObject* Overlay::ParkingBar() const {
    Engine::Image* filler = _parkingProgressFiller.Get();
    Engine::Transform* parent = filler ? filler->GetTransform().Parent() : nullptr;
    return parent ? &parent->GetGameObject() : nullptr;
}

void Overlay::SetOverlayOnlyObjectsActive(bool isActive) {
    for (const Engine::Ref<Engine::GameObject>& object : _gameplayOnlyObjects) {
        if (Engine::GameObject* o = object.Get()) {
            o->SetActive(isActive);
        }
    }
    if (Engine::GameObject* label = _replayLabel.Get()) {
        // The label needs both conditions, so it stays hidden in ordinary play even when the other
        // objects come back.
        label->SetActive(isActive && Core::Watching::IsOn());
    }
}

void Overlay::HidePopupsInstant() {
    HideIfSet(_winScreen.Get());
    HideIfSet(_looseScreen.Get());
    HideIfSet(_pauseScreen.Get());
}

// Runs before the HUD's object is activated, so popups, top view and bar left from earlier use are
// already off when it appears.
void Overlay::OnShowStart() {
    HidePopupsInstant();
    if (Engine::GameObject* view = _topCameraView.Get()) {
        view->SetActive(false);
    }
    if (Engine::GameObject* bar = ParkingBar()) {
        bar->SetActive(false);
    }
}

void Overlay::OnShown() {
    SetBackKeyEnabled(false);
    SetOverlayOnlyObjectsActive(true);
    (void)RaiseOpenedAfterDelay();
}

void Overlay::OnHidden() {
    SetBackKeyEnabled(true);
    HidePopupsInstant();
    // The object is already inactive here, so IsVisible is false and the camera is switched off at
    // once rather than at some later update.
    SyncTopViewCamera();
}

void Overlay::GameplayOnPauseChanged(bool isPaused) {
    LooseScreen* loose = _looseScreen.Get();
    WinScreen* win = _winScreen.Get();
    // A finished level keeps its popup: returning before the objects are switched stops an unpause
    // from bringing the gameplay-only objects back beside the win or lose screen.
    if ((loose && loose->IsVisible()) || (win && win->IsVisible())) {
        return;
    }
    SetOverlayOnlyObjectsActive(!isPaused);
    if (PauseScreen* pause = _pauseScreen.Get()) {
        if (isPaused) {
            pause->Show();
            Engine::Log::Info("HUD: the pause screen is shown");
        } else if (pause->IsVisible()) {
            pause->Hide();
            Engine::Log::Info("HUD: the pause screen is hidden");
        } else {
            // The request is still made, so OnHideStart runs even when the pause screen is not
            // visible; the log line is kept for one that was.
            pause->Hide();
        }
    }
}

void Overlay::GameplayOnPlayerWon() {
    if (Core::Watching::IsOn()) {
        return;
    }
    SetOverlayOnlyObjectsActive(false);
    if (WinScreen* win = _winScreen.Get()) {
        win->Show();
        Engine::Log::Info(win->IsNewBest() ? "HUD: the win screen is shown (new best)"
                                           : "HUD: the win screen is shown");
    }
}

void Overlay::GameplayOnPlayerLost() {
    if (Core::Watching::IsOn()) {
        return;
    }
    SetOverlayOnlyObjectsActive(false);
    if (LooseScreen* loose = _looseScreen.Get()) {
        loose->Show();
        Engine::Log::Info("HUD: the lose screen is shown");
    }
}

void Overlay::GameplayOnLevelStarted() {
    Base::UIScreen* popups[] = {_pauseScreen.Get(), _looseScreen.Get(), _winScreen.Get()};
    for (Base::UIScreen* screen : popups) {
        // HideInstant runs the hide hooks and raises VisibilityChanged whatever the state, so
        // popups that are not visible are passed over.
        if (screen && screen->IsVisible()) {
            screen->HideInstant();
        }
    }
    SetOverlayOnlyObjectsActive(true);
    if (WinScreen* win = _winScreen.Get()) {
        win->RememberRecords();
    }
    BindLevelCameras();
}

void Overlay::LevelPlayTimeOnValueChanged(float seconds) {
    Engine::Text* text = _playTimeText.Get();
    if (!text) {
        return;
    }
    // The clock moves every frame but shows whole seconds: its text is made again only when
    // they change (or the label is another one).
    int32_t shown = PlayTimeShownSeconds(static_cast<double>(seconds));
    if (text == _playTimeShownOn.Get() && shown == _playTimeShown) {
        return;
    }
    text->SetText(FormatPlayTimeSeconds(shown));
    // This reference starts empty, so the first change writes the label even at 0 seconds, the
    // value _playTimeShown also starts with.
    _playTimeShownOn = text;
    _playTimeShown = shown;
}

void Overlay::LevelStarAmountOnValueChanged(int starAmount) {
    if (Engine::Text* text = _starAmountText.Get()) {
        text->SetText(std::to_string(starAmount));
    }
}

void Overlay::ParkingTimerOnValueChanged(float seconds) {
    float length = _parkingTimer ? _parkingTimer->DefaultValue() : 0.0f;
    // Both ends count as not running. With a length of 3, the values 3 and 0 hide the bar and 1.5
    // shows it; with no timer the length is 0 and nothing lies in between.
    bool running = seconds > 0.0f && seconds < length;
    if (Engine::GameObject* bar = ParkingBar(); bar && bar->ActiveSelf() != running) {
        bar->SetActive(running);
    }
    // The bar fills as the time runs out: with a length of 3, the value 3 gives 0, 1.5 gives 0.5
    // and 0 gives 1. Testing the length keeps the division from having a zero divisor.
    if (Engine::Image* filler = _parkingProgressFiller.Get(); filler && length > 0.0f) {
        filler->SetFillAmount(1.0f - seconds / length);
    }
}

// Switches only the view's object; the camera that draws for it follows at the next
// SyncTopViewCamera.
void Overlay::VehicleCameraRigOnModeChanged(Engine::CameraMode mode) {
    if (Engine::GameObject* view = _topCameraView.Get()) {
        view->SetActive(mode == Engine::CameraMode::AttachTo || mode == Engine::CameraMode::SmoothFollow);
    }
}

void Overlay::BindLevelCameras() {
    // The old rig and camera are dropped first, so a search that finds nothing leaves none bound
    // instead of those of the previous level.
    UnbindRig();
    _topViewCamera.Reset();
    Engine::World* world = Engine::World::TryCurrent();
    if (!world) {
        return;
    }
    for (const auto& root : world->ActiveScene().Roots()) {
        for (Engine::Camera* camera : root->GetComponentsInChildren<Engine::Camera>()) {
            // The first camera with a target texture is kept, in the order of roots and their
            // children; later ones are ignored, as are cameras without such a texture.
            if (camera->TargetTexture() && !_topViewCamera) {
                _topViewCamera = Engine::Ref<Engine::Camera>(camera);
            }
        }
    }
    if (auto* rig = Engine::FindObjectOfType<Engine::VehicleCameraRig>(world->ActiveScene())) {
        _rig = Engine::Ref<Engine::VehicleCameraRig>(rig);
        _rigHandle =
            rig->ModeChanged.Add([this](Engine::CameraMode mode) { VehicleCameraRigOnModeChanged(mode); });
        // The level's first mode counts as the first notification.
        VehicleCameraRigOnModeChanged(rig->CurrentMode());
    }
    SyncTopViewCamera();
}

void Overlay::UnbindRig() {
    if (Engine::VehicleCameraRig* rig = _rig.Get()) {
        rig->ModeChanged.Remove(_rigHandle);
    }
    _rig.Reset();
    _rigHandle = -1;
}

void Overlay::SetBackKeyEnabled(bool enabled) {
    // In a level Escape is the game manager's pause and the pad's east button the handbrake:
    // neither is the interface's "back" while the HUD is shown.
    if (Engine::World* world = Engine::World::TryCurrent()) {
        if (Engine::UiSystem* ui = Engine::UiSystem::Of(*world)) {
            ui->Events().SetBackEnabled(enabled);
        }
    }
}

void Overlay::LateUpdate() {
    // Repeated each frame because the view, or a parent of it, can be switched without this class
    // being told.
    SyncTopViewCamera();
}

void Overlay::SyncTopViewCamera() {
    Engine::Camera* camera = _topViewCamera.Get();
    if (!camera) {
        return;
    }
    Engine::GameObject* view = _topCameraView.Get();
    // IsVisible reads only the HUD's own flag, so the hierarchy checks are needed too: an inactive
    // parent takes the HUD or the view off screen while their own flags stay set.
    bool shown = IsVisible() && GetGameObject().ActiveInHierarchy() && view && view->ActiveInHierarchy();
    if (camera->Enabled() != shown) {
        camera->SetEnabled(shown);
    }
}

REGISTER_COMPONENT(Overlay)

} // namespace UI::Gameplay
