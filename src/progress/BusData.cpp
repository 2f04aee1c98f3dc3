#include "progress/BusData.hpp"

#include "platform/assets/LoadContext.hpp"
#include "platform/vehicle/VehicleBody.hpp"

namespace Data {

void BusData::LoadFields(const Engine::JsonFields& fields) {
    fields.Require("_vehicleTemplate", _vehicleTemplate);
    // The level spawns the bus from it and drives it: a template that can't drive is found
    // with the catalogue, not when a level starts.
    if (!_vehicleTemplate->RootHasComponent(Engine::VehicleBody::TYPE_NAME)) {
        throw Engine::AssetError(
            _vehicleTemplate->File(), "/object/components",
            std::string("a ") + Engine::VehicleBody::TYPE_NAME +
                " on the root object, the bus's driving component (the template is the bus of " +
                fields.File() + ")");
    }
    fields.Read("_name", _name);
    fields.Read("_preview", _preview);
}

REGISTER_ASSET(BusData)

} // namespace Data
