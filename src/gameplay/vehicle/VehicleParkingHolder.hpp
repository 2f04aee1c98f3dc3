#pragma once

#include "platform/engine/Behaviour.hpp"
#include "platform/engine/Object.hpp"

#include <glm/vec3.hpp>

namespace Engine {
class Transform;
}

namespace Gameplay::Vehicle {

/// On a bus template: where the very front of the bus is, and which way it points (the holder's
/// own object's forward axis). The parking place reads both.
class VehicleParkingHolder final : public Engine::Behaviour {
    BUSBAY_COMPONENT(VehicleParkingHolder)
public:
    void LoadFields(const Engine::JsonFields& fields) override;

    /// World-space forward axis of the holder's object (unit length).
    glm::vec3 Forward() const;
    /// World-space position of the authored front point. Throws std::logic_error when the
    /// front point is not set.
    glm::vec3 CarFront() const;

    void SetCarFront(Engine::Transform* front) { _carFront = Engine::Ref<Engine::Transform>(front); }

private:
    Engine::Ref<Engine::Transform> _carFront;
};

} // namespace Gameplay::Vehicle
