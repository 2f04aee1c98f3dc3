/*
 * Feeds on-screen buttons into the record from which the vehicle package reads touch driving.
 * Awake hooks callbacks to the buttons, and each hold button then writes its own value into the
 * record whenever its state changes. Separately, Update compares the current touch mode with the
 * one last applied, and on a change shows or hides the hold buttons and sets or clears the two
 * static slots that point at the record. LateUpdate decides last whether the remaining fingers may
 * turn the camera.
 */
#include "gameplay/MobileUI.hpp"

#include "core/GameManager.hpp"
#include "gameplay/PressableBtn.hpp"
#include "platform/assets/ComponentRegistry.hpp"
#include "platform/assets/JsonFields.hpp"
#include "platform/assets/LoadContext.hpp"
#include "platform/engine/GameObject.hpp"
#include "platform/input/Input.hpp"
#include "platform/ui/Button.hpp"
#include "platform/vehicle/VehicleCameraRig.hpp"

namespace Gameplay {

namespace {

/// More fingers than this on the screen are a pinch or a palm, not a look around.
constexpr int MAX_LOOK_TOUCHES = 2;

} // namespace

bool LookInputAllowed(int heldButtons, int touches, bool editorPreview, bool primaryMouseHeld) {
    if (editorPreview) {
        // With the mouse held off the buttons this is 0 < 1, so looking is allowed; pressing a
        // driving button gives 1 < 1, and no mouse button gives 0 < 0, both refused.
        return heldButtons < (primaryMouseHeld ? 1 : 0);
    }
    if (touches > MAX_LOOK_TOUCHES) {
        return false;
    }
    // One finger on the throttle and one free gives 1 < 2, so the free one may look; two fingers
    // on two buttons give 2 < 2 and may not.
    return heldButtons < touches;
}

REGISTER_COMPONENT(MobileUI)

MobileUI::~MobileUI() {
    // A panel destroyed without being disabled first (the world torn down) must not leave the
    // package a record that is gone.
    if (IsPublished()) {
        Engine::MobileDriveInput::VehicleSlot = nullptr;
        Engine::MobileDriveInput::CameraSlot = nullptr;
    }
}

void MobileUI::LoadFields(const Engine::JsonFields& fields) {
    fields.Read("_throttleBtn", _throttleBtn);
    fields.Read("_brakeBtn", _brakeBtn);
    fields.Read("_leftBtn", _leftBtn);
    fields.Read("_rightBtn", _rightBtn);
    fields.Read("_cameraSwitchBtn", _cameraSwitchBtn);
    fields.Read("_pauseBtn", _pauseBtn);
}

// One matching slot is enough, since Publish fills both but Withdraw tests and clears each on its
// own.
bool MobileUI::IsPublished() const {
    return Engine::MobileDriveInput::VehicleSlot == &_mobileInput ||
           Engine::MobileDriveInput::CameraSlot == &_mobileInput;
}

void MobileUI::Awake() {
    if (Engine::Button* pause = _pauseBtn.Get()) {
        // The manager is looked up at each click, so a click without one does nothing.
        _pauseHandle = pause->Clicked.Add([] {
            if (Core::GameManager* manager = Core::GameManager::Instance()) {
                manager->Pause();
            }
        });
    }
    if (Engine::Button* camera = _cameraSwitchBtn.Get()) {
        _cameraHandle = camera->Clicked.Add([] { Engine::VehicleCameraRig::CameraChangeRequested = true; });
    }
    Subscribe(_leftBtn, _leftHandle, &Engine::MobileDriveInput::Steer, -1.0f);
    Subscribe(_rightBtn, _rightHandle, &Engine::MobileDriveInput::Steer, 1.0f);
    Subscribe(_throttleBtn, _throttleHandle, &Engine::MobileDriveInput::Forward, 1.0f);
    Subscribe(_brakeBtn, _brakeHandle, &Engine::MobileDriveInput::Backward, 1.0f);
}

// The member pointer lets one callback serve both the steering and the pedal fields. The callback
// holds this panel's address, so the handle saved here is needed to remove it in OnDestroy.
void MobileUI::Subscribe(const Engine::Ref<PressableBtn>& button, int& handle,
                         float Engine::MobileDriveInput::*value, float heldValue) {
    if (PressableBtn* b = button.Get()) {
        handle = b->StateChanged.Add(
            [this, value, heldValue](bool held) { _mobileInput.*value = held ? heldValue : 0.0f; });
    }
}

void MobileUI::OnDestroy() {
    // The event is passed as a member pointer so that one helper covers both button types. A
    // handle still at -1 was never subscribed and is skipped, as is a button that no longer
    // exists.
    auto remove = [](auto& ref, int handle, auto callbacks) {
        if (auto* target = ref.Get(); target && handle >= 0) {
            (target->*callbacks).Remove(handle);
        }
    };
    remove(_pauseBtn, _pauseHandle, &Engine::Button::Clicked);
    remove(_cameraSwitchBtn, _cameraHandle, &Engine::Button::Clicked);
    remove(_leftBtn, _leftHandle, &PressableBtn::StateChanged);
    remove(_rightBtn, _rightHandle, &PressableBtn::StateChanged);
    remove(_throttleBtn, _throttleHandle, &PressableBtn::StateChanged);
    remove(_brakeBtn, _brakeHandle, &PressableBtn::StateChanged);
}

void MobileUI::OnEnable() {
    _mobileInput.Reset();
    // Forced because OnDisable clears the slots but leaves _touchShown as it was: re-enabled in
    // touch mode, an unforced call would see no change and leave the record unpublished.
    FollowTouchMode(true);
}

void MobileUI::OnDisable() {
    Withdraw();
}

void MobileUI::Update() {
    FollowTouchMode(false);
}

void MobileUI::LateUpdate() {
    _mobileInput.ReadLookInput =
        LookInputAllowed(HeldButtons(), Engine::Input::TouchCount(), Engine::Input::IsEditorPreview(),
                         Engine::Input::GetMouseButton(0));
}

void MobileUI::FollowTouchMode(bool force) {
    bool touch = Engine::Input::IsTouchMode();
    // Returning early matters beyond saving work: Publish zeroes the record, and the buttons write
    // only when their state changes, so publishing every frame would wipe a throttle that is still
    // held.
    if (!force && touch == _touchShown) {
        return;
    }
    _touchShown = touch;
    for (const auto* button : {&_throttleBtn, &_brakeBtn, &_leftBtn, &_rightBtn}) {
        if (PressableBtn* b = button->Get()) {
            b->GetGameObject().SetActive(touch);
        }
    }
    if (touch) {
        Publish();
    } else {
        Withdraw();
    }
}

void MobileUI::Publish() {
    // Zeroed before the slots are set, so the package starts from a neutral record.
    _mobileInput.Reset();
    Engine::MobileDriveInput::VehicleSlot = &_mobileInput;
    Engine::MobileDriveInput::CameraSlot = &_mobileInput;
}

void MobileUI::Withdraw() {
    _mobileInput.Reset();
    // Another panel's record (a second world in the same process) is not this one's to clear.
    if (Engine::MobileDriveInput::VehicleSlot == &_mobileInput) {
        Engine::MobileDriveInput::VehicleSlot = nullptr;
    }
    if (Engine::MobileDriveInput::CameraSlot == &_mobileInput) {
        Engine::MobileDriveInput::CameraSlot = nullptr;
    }
}

int MobileUI::HeldButtons() const {
    int held = 0;
    // Only the four driving buttons count, so a finger on the camera or pause button is treated as
    // a free touch. A missing button counts as not held.
    for (const auto* button : {&_throttleBtn, &_brakeBtn, &_leftBtn, &_rightBtn}) {
        if (const PressableBtn* b = button->Get(); b && b->IsPressed()) {
            ++held;
        }
    }
    return held;
}

} // namespace Gameplay
