#pragma once

#include "platform/assets/AssetRegistry.hpp"
#include "platform/assets/LocalizedString.hpp"
#include "platform/assets/ObjectTemplate.hpp"

namespace Data {

/// A bus the player can drive: the template the level spawns, its name and its preview image.
class BusData final : public Engine::Asset {
    BUSBAY_ASSET(BusData)
public:
    void LoadFields(const Engine::JsonFields& fields) override;

    /// The vehicle template the level controller spawns.
    const Engine::ObjectTemplate* VehicleTemplate() const { return _vehicleTemplate; }
    std::string Name() const { return _name.Text(); }
    /// The id of the preview image under assets/ (e.g. "images/buses/city.png").
    const std::string& Preview() const { return _preview; }

private:
    const Engine::ObjectTemplate* _vehicleTemplate = nullptr;
    Engine::LocalizedString _name;
    std::string _preview;
};

} // namespace Data
