#pragma once

#include "platform/engine/Behaviour.hpp"
#include "platform/engine/Object.hpp"

#include <glm/vec3.hpp>

namespace Engine {
class Transform;
class VehicleCameraRig;
} // namespace Engine

namespace Gameplay {

class LevelRoot;

/// The view of a watched replay, the one the autopilot's drives behind the menu have: straight
/// down from HEIGHT metres over the lot (on a portrait screen as much higher as the screen is
/// narrower, so its narrow side shows as much), the top of the screen towards +z, easing after the bus
/// with a lag of about FOLLOW_SECONDS of game time. On an object of its own in the level scene,
/// made when the watched level starts: it turns the level's follow rig to its free mode and
/// moves that view after each frame's updates (the rig places the camera after them). A mode the
/// player picks (V) is left alone. It reads the level and changes nothing of it.
class ReplayCamera final : public Engine::Behaviour {
    BUSBAY_COMPONENT(ReplayCamera)
public:
    /// Height of the view above the ground on a landscape screen, metres, as the menu's demo has it.
    static constexpr float HEIGHT = 36.0f;
    static constexpr float FOLLOW_SECONDS = 1.5f;

    /// Shows `level`'s bus (spawned) through `rig`, from where the bus stands now. Both belong
    /// to the level's scene, which outlives this component.
    void Follow(LevelRoot& level, Engine::VehicleCameraRig& rig);

protected:
    void LateUpdate() override;

private:
    Engine::Ref<Engine::Transform> _bus;
    Engine::Ref<Engine::VehicleCameraRig> _rig;
    glm::vec3 _focus{0.0f};
};

} // namespace Gameplay
