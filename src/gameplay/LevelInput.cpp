#include "gameplay/LevelInput.hpp"

#include "core/GameManager.hpp"
#include "platform/assets/ComponentRegistry.hpp"
#include "platform/input/Input.hpp"
#include "platform/vehicle/VehicleCameraRig.hpp"

namespace Gameplay {

REGISTER_COMPONENT(LevelInput)

void LevelInput::Update() {
    if (Engine::Input::GetKeyDown(Engine::Key::C) ||
        Engine::Input::GetGamepadButtonDown(Engine::GamepadButton::South)) {
        Engine::VehicleCameraRig::CameraChangeRequested = true;
    }
    if (Engine::Input::GetGamepadButtonDown(Engine::GamepadButton::Start)) {
        Core::GameManager* manager = Core::GameManager::Instance();
        if (manager && manager->IsPlaying() && !Core::GameManager::IsPaused()) {
            manager->Pause();
        }
    }
}

} // namespace Gameplay
