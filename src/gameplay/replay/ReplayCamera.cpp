#include "gameplay/replay/ReplayCamera.hpp"

#include "gameplay/LevelRoot.hpp"
#include "platform/engine/GameObject.hpp"
#include "platform/engine/MathHelpers.hpp"
#include "platform/engine/Time.hpp"
#include "platform/engine/Transform.hpp"
#include "platform/render/Screen.hpp"
#include "platform/vehicle/VehicleBody.hpp"
#include "platform/vehicle/VehicleCameraRig.hpp"

namespace Gameplay {
namespace {

/// The view's height for the screen's shape: HEIGHT on a landscape screen; on a portrait one as
/// much higher as it is narrower, so the narrow side shows as much of the lot.
float ReplayViewHeight() {
    const int width = Engine::Screen::Width();
    const int height = Engine::Screen::Height();
    const float narrow =
        width > 0 && height > width ? static_cast<float>(height) / static_cast<float>(width) : 1.0f;
    return ReplayCamera::HEIGHT * narrow;
}

} // namespace

void ReplayCamera::Follow(LevelRoot& level, Engine::VehicleCameraRig& rig) {
    Engine::VehicleBody* bus = level.SpawnedPlayer();
    _bus = bus ? Engine::Ref<Engine::Transform>(&bus->GetTransform()) : Engine::Ref<Engine::Transform>();
    _rig = Engine::Ref<Engine::VehicleCameraRig>(&rig);
    // A cut to the bus; from there the view follows.
    _focus = bus ? bus->GetTransform().Position() : rig.Focus();
    _focus.y = 0.0f;
    rig.SetMode(Engine::CameraMode::Free);
    rig.SetFreeView(_focus, ReplayViewHeight(), 0.0f);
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
    rig->SetFreeView(_focus, ReplayViewHeight(), 0.0f);
}

} // namespace Gameplay
