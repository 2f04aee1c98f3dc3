#pragma once

#include "platform/assets/AssetRegistry.hpp"
#include "platform/di/IInstaller.hpp"

#include <vector>

namespace Data {
class BusData;
class LevelsSeasonData;
} // namespace Data

namespace Installers {

/// Hands out the catalogue: the buses and the seasons, in their authored order. The arrays are
/// bound as `std::vector<Data::BusData*>` and `std::vector<Data::LevelsSeasonData*>`; an
/// unauthored array is bound empty, never left out.
class CollectionInstaller final : public Engine::Asset, public Engine::IInstaller {
    BUSBAY_ASSET(CollectionInstaller)
public:
    void LoadFields(const Engine::JsonFields& fields) override;
    void InstallBindings(Engine::DiContainer& container) override;

    const std::vector<Data::BusData*>& Buses() const { return _buses; }
    const std::vector<Data::LevelsSeasonData*>& LevelSeasons() const { return _levelSeasons; }

private:
    std::vector<Data::BusData*> _buses;
    std::vector<Data::LevelsSeasonData*> _levelSeasons;
};

} // namespace Installers
