/*
 * Resolves the authored objects to their camera behaviours after loading, then steps through that
 * list on a key or pad press. Start, Update and outside callers all switch through SetCamera,
 * which changes the current index and the enabled flags together so that the two agree.
 */
#include "gameplay/CameraController.hpp"

#include "gameplay/FixedCameraView.hpp"
#include "platform/assets/ComponentRegistry.hpp"
#include "platform/assets/LoadContext.hpp"
#include "platform/engine/GameObject.hpp"
#include "platform/input/Input.hpp"
#include "platform/vehicle/VehicleCameraRig.hpp"

namespace Gameplay {

REGISTER_COMPONENT(CameraController)

namespace {

// When an object carries both kinds, the rig is taken.
Engine::Behaviour* CameraOf(Engine::GameObject& object) {
    if (auto* rig = object.GetComponent<Engine::VehicleCameraRig>()) {
        return rig;
    }
    return object.GetComponent<FixedCameraView>();
}

} // namespace

void CameraController::LoadFields(const Engine::JsonFields& fields) {
    fields.Require("_cameras", _cameraObjects);
    if (_cameraObjects.empty()) {
        fields.Fail("_cameras", "at least one camera");
    }
    // The callback holds its own copy of the fields so that it can still report a failure later.
    // Clearing first keeps a repeated run from appending duplicates.
    Engine::CheckAfterLoad(fields, [this, fields] {
        _cameras.clear();
        for (const auto& object : _cameraObjects) {
            Engine::Behaviour* camera = object ? CameraOf(*object.Get()) : nullptr;
            if (!camera) {
                fields.Fail("_cameras", "objects that each carry a VehicleCameraRig or a FixedCameraView");
            }
            _cameras.emplace_back(camera);
        }
    });
}

Engine::Behaviour* CameraController::CameraAt(int32_t index) const {
    return index >= 0 && index < CameraCount() ? _cameras[static_cast<size_t>(index)].Get() : nullptr;
}

void CameraController::Start() {
    SetCamera(0);
}

void CameraController::Update() {
    if (Engine::Input::GetKeyDown(Engine::Key::C) ||
        Engine::Input::GetGamepadButtonDown(Engine::GamepadButton::South)) {
        NextCamera();
    }
}

void CameraController::SetCamera(int32_t index) {
    int32_t count = CameraCount();
    if (count == 0) {
        return;
    }
    // In C++ the remainder keeps the sign of the dividend, hence the second step: with 3 cameras,
    // -1 becomes (-1 + 3) % 3 = 2, and 3 becomes 0.
    _currentCamera = ((index % count) + count) % count;
    for (int32_t i = 0; i < count; ++i) {
        if (Engine::Behaviour* camera = _cameras[static_cast<size_t>(i)].Get()) {
            camera->SetEnabled(i == _currentCamera);
        }
    }
}

} // namespace Gameplay
