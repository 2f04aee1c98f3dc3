#pragma once

#include "platform/assets/AssetRegistry.hpp"
#include "platform/di/IInstaller.hpp"

#include <vector>

namespace Achievements::Core {
class AchievementBase;
} // namespace Achievements::Core
namespace Data {
class BusData;
class LevelsSeasonData;
} // namespace Data

namespace Installers {

/// Hands out the catalogue: the buses, the seasons and the achievements, in their authored
/// order. The arrays are bound as `std::vector<Data::BusData*>`,
/// `std::vector<Data::LevelsSeasonData*>` and `std::vector<Achievements::Core::AchievementBase*>`;
/// an unauthored array is bound empty, never left out. The catalogue is checked whole as it
/// loads: at least one bus and one season (each season has at least one level), no null entry,
/// no two levels with one `_saveId`, no two achievements with one id.
class CollectionInstaller final : public Engine::Asset, public Engine::IInstaller {
    BUSBAY_ASSET(CollectionInstaller)
public:
    void LoadFields(const Engine::JsonFields& fields) override;
    void InstallBindings(Engine::DiContainer& container) override;

    const std::vector<Data::BusData*>& Buses() const { return _buses; }
    const std::vector<Data::LevelsSeasonData*>& LevelSeasons() const { return _levelSeasons; }
    const std::vector<Achievements::Core::AchievementBase*>& Achievements() const { return _achievements; }

private:
    void CheckCatalogue(const Engine::JsonFields& fields);

    std::vector<Data::BusData*> _buses;
    std::vector<Data::LevelsSeasonData*> _levelSeasons;
    std::vector<Achievements::Core::AchievementBase*> _achievements;
};

} // namespace Installers
