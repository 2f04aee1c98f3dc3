#include "gameplay/replay/ReplayCamera.hpp"

#include "gameplay/LevelRoot.hpp"
#include "platform/engine/GameObject.hpp"
#include "platform/engine/MathHelpers.hpp"
#include "platform/engine/Time.hpp"
#include "platform/engine/Transform.hpp"
#include "platform/vehicle/VehicleBody.hpp"
#include "platform/vehicle/VehicleCameraRig.hpp"

namespace Gameplay {

void ReplayCamera::Follow(LevelRoot& level, Engine::VehicleCameraRig& rig) {
    Engine::VehicleBody* bus = level.SpawnedPlayer();
    _bus = bus ? Engine::Ref<Engine::Transform>(&bus->GetTransform()) : Engine::Ref<Engine::Transform>();
    _rig = Engine::Ref<Engine::VehicleCameraRig>(&rig);
    // A cut to the bus; from there the view follows.
    _focus = bus ? bus->GetTransform().Position() : rig.Focus();
    _focus.y = 0.0f;
    rig.SetMode(Engine::CameraMode::Free);
    rig.SetFreeView(_focus, HEIGHT, 0.0f);
}

void ReplayCamera::LateUpdate() {
    Engine::VehicleCameraRig* rig = _rig.Get();
    Engine::Transform* bus = _bus.Get();
    if (!rig || !bus || rig->CurrentMode() != Engine::CameraMode::Free) {
        return;
    }
    const float share = Engine::SmoothingShare(Engine::Time::DeltaTime(), FOLLOW_SECONDS);
    const glm::vec3 to = bus->Position();
    _focus += (glm::vec3(to.x, 0.0f, to.z) - _focus) * share;
    rig->SetFreeView(_focus, HEIGHT, 0.0f);
}

} // namespace Gameplay
