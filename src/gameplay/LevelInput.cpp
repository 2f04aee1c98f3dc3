/*
 * Polls the level's extra buttons each frame and turns them into a camera change or a pause
 * request.
 */
#include "gameplay/LevelInput.hpp"

#include "core/GameManager.hpp"
#include "gameplay/CameraController.hpp"
#include "platform/assets/ComponentRegistry.hpp"
#include "platform/engine/GameObject.hpp"
#include "platform/engine/Scene.hpp"
#include "platform/engine/World.hpp"
#include "platform/input/Input.hpp"
#include "platform/vehicle/VehicleCameraRig.hpp"

namespace Gameplay {

REGISTER_COMPONENT(LevelInput)

void LevelInput::Update() {
    if (Engine::Input::GetKeyDown(Engine::Key::V) ||
        Engine::Input::GetGamepadButtonDown(Engine::GamepadButton::North)) {
        FollowCameraPressed();
    }
    if (Engine::Input::GetGamepadButtonDown(Engine::GamepadButton::Start)) {
        Core::GameManager* manager = Core::GameManager::Instance();
        if (manager && manager->IsPlaying() && !Core::GameManager::IsPaused()) {
            manager->Pause();
        }
    }
}

void LevelInput::FollowCameraPressed() {
    // An object outside a scene gets no controller and falls through to the mode request below.
    auto* controller = GetGameObject().GetScene() ? Engine::FindObjectOfType<CameraController>(*GetGameObject().GetScene()) : nullptr;
    if (controller) {
        // Fixed views fail the cast and are skipped. With the rig at index 0 and camera 2 current,
        // this selects 0 and returns; with camera 0 current, the loop finds nothing and the mode
        // request is made instead.
        for (int32_t i = 0; i < controller->CameraCount(); ++i) {
            auto* rig = dynamic_cast<Engine::VehicleCameraRig*>(controller->CameraAt(i));
            if (rig && i != controller->CurrentCamera()) {
                // Back to the follow camera first, in the mode it had.
                controller->SetCamera(i);
                return;
            }
        }
    }
    Engine::VehicleCameraRig::CameraChangeRequested = true;
}

} // namespace Gameplay
