#include "gameplay/vehicle/VehicleParkingHolder.hpp"

#include "platform/assets/ComponentRegistry.hpp"
#include "platform/assets/LoadContext.hpp"
#include "platform/engine/Transform.hpp"

#include <stdexcept>

namespace Gameplay::Vehicle {

void VehicleParkingHolder::LoadFields(const Engine::JsonFields& fields) {
    fields.Require("_carFront", _carFront);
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
