#include "progress/BusData.hpp"

#include "platform/assets/LoadContext.hpp"

namespace Data {

void BusData::LoadFields(const Engine::JsonFields& fields) {
    fields.Require("_vehicleTemplate", _vehicleTemplate);
    fields.Read("_name", _name);
    fields.Read("_preview", _preview);
}

REGISTER_ASSET(BusData)

} // namespace Data
