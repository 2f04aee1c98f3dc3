#pragma once

#include "platform/assets/AssetRegistry.hpp"
#include "platform/assets/LocalizedString.hpp"
#include "platform/assets/ObjectTemplate.hpp"

namespace Data {

/// A bus the player can drive: the template the level spawns, its name and its preview image.
/// `_vehicleTemplate` is required, and its root object must have a VehicleBody.
class BusData final : public Engine::Asset {
    BUSBAY_ASSET(BusData)
public:
    void LoadFields(const Engine::JsonFields& fields) override;

    /// The vehicle template the level controller spawns.
    const Engine::ObjectTemplate* VehicleTemplate() const { return _vehicleTemplate; }
    std::string Name() const { return _name.Text(); }
    /// The id of the render texture that shows the bus (e.g. "textures/buses/CityBus"), painted
    /// from the bus's own shapes when the interface starts.
    const std::string& Preview() const { return _preview; }

private:
    const Engine::ObjectTemplate* _vehicleTemplate = nullptr;
    Engine::LocalizedString _name;
    std::string _preview;
};

} // namespace Data
