#pragma once

#include "platform/engine/Object.hpp"
#include "ui/base/InstantScreen.hpp"

#include <cstdint>
#include <vector>

namespace Engine {
class Camera;
class GameObject;
class Image;
class Text;
class VehicleCameraRig;
enum class CameraMode;
} // namespace Engine
namespace Variables {
class FloatVariable;
class IntVariable;
} // namespace Variables

namespace UI::Gameplay {

class LooseScreen;
class PauseScreen;
class WinScreen;

/// The in-level HUD: the stars left, the play time, the parking countdown's bar and the top
/// camera view, with the win, lose and pause screens it shows over itself. It reads nothing of
/// the level directly: it watches the three gameplay variables, the gameplay events and the
/// level's camera rig, and it hears them also while hidden (it lives for the whole run).
///
/// Situations in a level: playing (gameplay-only objects shown, no popup), paused (pause
/// screen, gameplay-only objects hidden), won and lost (their screens, likewise). While won or
/// lost a pause changes nothing on screen. Showing the HUD hides its popups, the top view and
/// the parking bar; 300 ms of real time after it is shown it raises `GameplayUIOpened`.
///
/// The top view shows while the rig is attached to the bus or follows it smoothly; at each
/// level start the HUD takes the level's rig and reads its mode then as the first
/// notification. While the view is on screen, the level's top-view camera (a camera that
/// renders into a picture, `Camera::TargetTexture`) is enabled; otherwise it draws nothing.
///
/// While it is shown, Escape and the pad's east button are not the interface's "back" (they are
/// the pause and the handbrake in a level); hidden, they are again.
///
/// While a kept replay is watched (Core::Watching) the HUD says so with its replay label
/// (`_replayLabel`, shown with the gameplay-only objects), and shows neither the win nor the lose
/// screen: the watched run wins no record, and the game goes back to the menu by itself.
///
/// It logs "HUD: the pause screen is shown" (and "… hidden"), "HUD: the win screen is shown"
/// (with " (new best)" when the win improved the level's records) and "HUD: the lose screen is
/// shown", which scripts can wait for.
///
/// Authored fields: those of UIScreen, "_starAmountText", "_playTimeText" (Texts),
/// "_parkingProgressFiller" (an Image inside the object that is the whole bar),
/// "_topCameraView" (an object), "_gameplayOnlyObjects" (objects; an entry may be null),
/// "_winScreen", "_looseScreen", "_pauseScreen", "_replayLabel" (an object; optional). Injected: the
/// variables LevelPlayTime, LevelStarsAmount and ParkingTimer (the last one's default is the countdown's
/// length); a variable that is not bound leaves its part of the HUD as authored.
class Overlay final : public Base::InstantScreen {
    BUSBAY_COMPONENT(Overlay)
public:
    /// Real time between the HUD being shown and `GameplayUIOpened`.
    static constexpr int OPENED_DELAY_MS = 300;

    void LoadFields(const Engine::JsonFields& fields) override;
    void Inject(const Engine::DiContainer& container) override;

    void GameplayOnPauseChanged(bool isPaused);
    void GameplayOnPlayerLost();
    void GameplayOnPlayerWon();
    void GameplayOnLevelStarted();
    void LevelPlayTimeOnValueChanged(float seconds);
    void LevelStarAmountOnValueChanged(int starAmount);
    void ParkingTimerOnValueChanged(float seconds);
    void VehicleCameraRigOnModeChanged(Engine::CameraMode mode);

    WinScreen* GetWinScreen() const { return _winScreen.Get(); }
    LooseScreen* GetLooseScreen() const { return _looseScreen.Get(); }
    PauseScreen* GetPauseScreen() const { return _pauseScreen.Get(); }
    /// The shared play-time variable it shows (injected; null before).
    const Variables::FloatVariable* LevelPlayTime() const { return _levelPlayTime; }
    Engine::GameObject* TopCameraView() const { return _topCameraView.Get(); }
    /// The object of the whole parking bar (the filler's parent), or null.
    Engine::GameObject* ParkingBar() const;
    Engine::Image* ParkingProgressFiller() const { return _parkingProgressFiller.Get(); }

protected:
    void Awake() override;
    void OnDestroy() override;
    /// Keeps the level's top-view camera drawing exactly while the view is on screen.
    void LateUpdate() override;
    void OnShowStart() override;
    void OnShown() override;
    void OnHidden() override;

private:
    void SetOverlayOnlyObjectsActive(bool isActive);
    void HidePopupsInstant();
    void BindLevelCameras();
    void UnbindRig();
    void SyncTopViewCamera();
    void SetBackKeyEnabled(bool enabled);

    Engine::Ref<Engine::Text> _starAmountText;
    Engine::Ref<Engine::Text> _playTimeText;
    Engine::Ref<Engine::Image> _parkingProgressFiller;
    Engine::Ref<Engine::GameObject> _topCameraView;
    std::vector<Engine::Ref<Engine::GameObject>> _gameplayOnlyObjects;
    Engine::Ref<WinScreen> _winScreen;
    Engine::Ref<LooseScreen> _looseScreen;
    Engine::Ref<PauseScreen> _pauseScreen;
    Engine::Ref<Engine::GameObject> _replayLabel;
    Variables::FloatVariable* _levelPlayTime = nullptr;
    /// The label and the whole seconds the play time was last written with.
    Engine::Ref<Engine::Text> _playTimeShownOn;
    int32_t _playTimeShown = 0;
    Variables::IntVariable* _levelStarAmount = nullptr;
    Variables::FloatVariable* _parkingTimer = nullptr;

    Engine::Ref<Engine::VehicleCameraRig> _rig;
    int _rigHandle = -1;
    Engine::Ref<Engine::Camera> _topViewCamera;
    bool _subscribed = false;
};

} // namespace UI::Gameplay
