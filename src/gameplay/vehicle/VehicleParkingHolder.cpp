/*
 * Answers where the front of a bus is and which way its parts point, reading the transforms afresh
 * on each call so that the answers follow the moving bus.
 */
#include "gameplay/vehicle/VehicleParkingHolder.hpp"

#include "platform/assets/ComponentRegistry.hpp"
#include "platform/assets/LoadContext.hpp"
#include "platform/engine/Transform.hpp"

#include <stdexcept>

namespace Gameplay::Vehicle {

void VehicleParkingHolder::LoadFields(const Engine::JsonFields& fields) {
    fields.Require("_carFront", _carFront);
    fields.Read("_sections", _sections);
}

glm::vec3 VehicleParkingHolder::SectionForward(size_t index) const {
    // An index past the end is treated like a vanished section and falls back to the holder's own
    // direction.
    Engine::Transform* section = index < _sections.size() ? _sections[index].Get() : nullptr;
    return section ? section->Forward() : Forward();
}

void VehicleParkingHolder::SetSections(std::vector<Engine::Transform*> sections) {
    // Replaces the whole list. Null entries are kept, so indices still match the caller's.
    _sections.clear();
    for (Engine::Transform* t : sections) {
        _sections.emplace_back(t);
    }
}

glm::vec3 VehicleParkingHolder::Forward() const {
    return GetTransform().Forward();
}

glm::vec3 VehicleParkingHolder::CarFront() const {
    Engine::Transform* front = _carFront.Get();
    if (!front) {
        throw std::logic_error("VehicleParkingHolder on " + Name() + " has no front point");
    }
    return front->Position();
}

REGISTER_COMPONENT(VehicleParkingHolder)

} // namespace Gameplay::Vehicle
