#pragma once

#include "platform/engine/Behaviour.hpp"
#include "platform/engine/Object.hpp"
#include "platform/vehicle/MobileDriveInput.hpp"

namespace Engine {
class Button;
} // namespace Engine

namespace Gameplay {

class PressableBtn;

/// Whether free touches may turn the camera, after the frame's updates: never with more than two
/// fingers on the screen, else when at least one touch holds no driving button (`heldButtons`,
/// 0 to 4, fewer than `touches`). In the editor preview, where there is no touch screen, the
/// primary mouse button counts as the one touch and there is no limit of two.
bool LookInputAllowed(int heldButtons, int touches, bool editorPreview, bool primaryMouseHeld);

/// The level HUD's touch control panel: four hold buttons (throttle, brake, left, right) that
/// write the vehicle package's touch record, and two tap buttons, the HUD's camera and pause
/// buttons, which work with the mouse as well.
///
/// The panel owns its `MobileDriveInput` record for its whole life. The hold buttons show only
/// in touch mode (`Engine::Input::IsTouchMode`: started with --touch, or a finger has touched the
/// screen), and the record is published in the package's two static slots exactly while the panel
/// is enabled and in touch mode; otherwise the slots are clear and the package reads the
/// keyboard, the gamepad and the mouse alone. Publishing and withdrawing both zero the record, so
/// a panel hidden mid-drive (a pause, a win) leaves nothing pressed.
///
/// Hold buttons write the record, the last change winning with no bookkeeping of what is still
/// held: right held sets `Steer` to 1, left −1, either released 0; throttle `Forward` 1/0, brake
/// `Backward` 1/0. `ReadLookInput` is set in LateUpdate, before the camera rig reads it
/// (LookInputAllowed). `ZoomAxis` stays 0.
///
/// Authored fields: "_throttleBtn", "_brakeBtn", "_leftBtn", "_rightBtn" (paths of PressableBtns),
/// "_cameraSwitchBtn", "_pauseBtn" (paths of Buttons). The pause button calls
/// `GameManager::Pause()`; the camera button asks the rig for its next mode
/// (`VehicleCameraRig::CameraChangeRequested`, served once after the frame's updates however
/// often it was tapped).
class MobileUI final : public Engine::Behaviour {
    BUSBAY_COMPONENT(MobileUI)
public:
    ~MobileUI() override;

    void LoadFields(const Engine::JsonFields& fields) override;

    /// The panel's record, published or not.
    const Engine::MobileDriveInput& DriveInput() const { return _mobileInput; }
    /// Whether the package's slots hold this panel's record now.
    bool IsPublished() const;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Update() override;
    void LateUpdate() override;

private:
    /// Shows the hold buttons and publishes the record in touch mode; hides them and withdraws it
    /// otherwise. `force` applies it even when the mode has not changed.
    void FollowTouchMode(bool force);
    void Publish();
    void Withdraw();
    int HeldButtons() const;
    void Subscribe(const Engine::Ref<PressableBtn>& button, int& handle,
                   float Engine::MobileDriveInput::*value, float heldValue);

    Engine::Ref<PressableBtn> _throttleBtn;
    Engine::Ref<PressableBtn> _brakeBtn;
    Engine::Ref<PressableBtn> _leftBtn;
    Engine::Ref<PressableBtn> _rightBtn;
    Engine::Ref<Engine::Button> _cameraSwitchBtn;
    Engine::Ref<Engine::Button> _pauseBtn;
    Engine::MobileDriveInput _mobileInput;

    bool _touchShown = false;
    int _pauseHandle = -1;
    int _cameraHandle = -1;
    int _leftHandle = -1;
    int _rightHandle = -1;
    int _throttleHandle = -1;
    int _brakeHandle = -1;
};

} // namespace Gameplay
