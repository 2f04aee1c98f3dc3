#pragma once

#include "platform/engine/Behaviour.hpp"
#include "platform/engine/Object.hpp"

#include <glm/vec3.hpp>

#include <vector>

namespace Engine {
class Transform;
}

namespace Gameplay::Vehicle {

/// On a bus template: where the very front of the bus is, and which way it points (the holder's
/// own object's forward axis). The parking place reads both. A bus in sections (an articulated
/// bus) lists the sections behind the front in `_sections` (optional, paths to their objects):
/// each of them must point the bay's way too before the bus counts as placed.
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
    /// The sections behind the front, and the world-space forward axis of one of them (the
    /// holder's own when that section no longer exists).
    size_t SectionCount() const { return _sections.size(); }
    glm::vec3 SectionForward(size_t index) const;
    void SetSections(std::vector<Engine::Transform*> sections);

private:
    Engine::Ref<Engine::Transform> _carFront;
    std::vector<Engine::Ref<Engine::Transform>> _sections;
};

} // namespace Gameplay::Vehicle
