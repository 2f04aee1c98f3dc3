#include "progress/BusData.hpp"

#include "platform/assets/LoadContext.hpp"
#include "platform/vehicle/VehicleBody.hpp"

#include <nlohmann/json.hpp>

namespace Data {

namespace {

/// Whether the template's root object lists a component of the type.
bool RootHasComponent(const Engine::ObjectTemplate& objectTemplate, const std::string& type) {
    const nlohmann::json& object = objectTemplate.Description();
    auto components = object.find("components");
    if (components == object.end() || !components->is_array()) {
        return false;
    }
    for (const nlohmann::json& entry : *components) {
        auto name = entry.is_object() ? entry.find("type") : entry.end();
        if (entry.is_object() && name != entry.end() && *name == type) {
            return true;
        }
    }
    return false;
}

} // namespace

void BusData::LoadFields(const Engine::JsonFields& fields) {
    fields.Require("_vehicleTemplate", _vehicleTemplate);
    // The level spawns the bus from it and drives it: a template that can't drive is found
    // with the catalogue, not when a level starts.
    if (!RootHasComponent(*_vehicleTemplate, Engine::VehicleBody::TYPE_NAME)) {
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
