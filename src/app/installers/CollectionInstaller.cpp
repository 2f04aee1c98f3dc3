/*
 * Loads the lists of buses, level seasons and achievements, refuses those that play or saving
 * could not work with, and binds them into a container. Loading fills the lists first and checks
 * them afterwards, so binding can pass them on without looking at them again. Buses and seasons
 * must not be empty, while an empty achievement list passes.
 */
#include "app/installers/CollectionInstaller.hpp"

#include "achievements/core/AchievementBase.hpp"
#include "platform/assets/AssetError.hpp"
#include "platform/assets/LoadContext.hpp"
#include "platform/di/DiContainer.hpp"
#include "platform/engine/MessageText.hpp"
#include "progress/BusData.hpp"
#include "progress/LevelData.hpp"
#include "progress/LevelsSeasonData.hpp"

#include <map>
#include <set>
#include <utility>

namespace Installers {

void CollectionInstaller::LoadFields(const Engine::JsonFields& fields) {
    fields.Read("_buses", _buses);
    fields.Read("_levelSeasons", _levelSeasons);
    fields.Read("_achievements", _achievements);
    // Needs the buses and seasons already read, and reports their faults ahead of any in the
    // achievements.
    CheckCatalogue(fields);
    std::set<std::string> ids;
    for (size_t i = 0; i < _achievements.size(); ++i) {
        if (!_achievements[i]) {
            fields.At("_achievements").Fail(std::to_string(i), "the id of an achievement, not null");
        }
        // The saved list finds an achievement by its id: a second one would take the first's progress.
        if (!ids.insert(_achievements[i]->GetId()).second) {
            fields.At("_achievements")
                .Fail(std::to_string(i), "an achievement whose _id is not used by another one (\"" +
                                             Engine::JsonFields::Excerpt(_achievements[i]->GetId()) +
                                             "\" is)");
        }
    }
}

void CollectionInstaller::CheckCatalogue(const Engine::JsonFields& fields) {
    // Play starts a level with a bus: a catalogue without either has nothing to play.
    if (_buses.empty()) {
        fields.Fail("_buses", "a list of at least one bus");
    }
    // The position goes into the error as a zero-based index, so a null second bus is reported at
    // "1".
    for (size_t i = 0; i < _buses.size(); ++i) {
        if (!_buses[i]) {
            fields.At("_buses").Fail(std::to_string(i), "the id of a bus, not null");
        }
    }
    if (_levelSeasons.empty()) {
        fields.Fail("_levelSeasons", "a list of at least one season");
    }
    // A level's records are found by its _saveId: two levels with one id would share them.
    std::map<std::string, std::pair<const Data::LevelsSeasonData*, size_t>> saveIds;
    // The map outlives each season's turn, so save ids are compared across seasons as well as
    // within one. A season without levels adds nothing and passes.
    for (size_t i = 0; i < _levelSeasons.size(); ++i) {
        Data::LevelsSeasonData* season = _levelSeasons[i];
        if (!season) {
            fields.At("_levelSeasons").Fail(std::to_string(i), "the id of a season, not null");
        }
        const std::vector<Data::LevelData*>& levels = season->Levels();
        for (size_t j = 0; j < levels.size(); ++j) {
            const std::string& id = levels[j]->SaveId();
            // On a repeated id emplace leaves the map as it was and returns the earlier entry,
            // which tells the message where the id was first used. If level 0 of one season and
            // level 2 of a later one share an id, the error points at "/fields/_levels/2" in the
            // later season and names level 0 of the earlier.
            auto [first, added] = saveIds.emplace(id, std::make_pair(season, j));
            if (!added) {
                const auto& [otherSeason, otherIndex] = first->second;
                throw Engine::AssetError(season->Id() + ".json", "/fields/_levels/" + std::to_string(j),
                                         "a level whose _saveId no other level has (" +
                                             Engine::QuoteInput(id) + " is also the save id of level " +
                                             std::to_string(otherIndex) + " of " + otherSeason->Id() +
                                             ".json)");
            }
        }
    }
}

void CollectionInstaller::InstallBindings(Engine::DiContainer& container) {
    // No identifiers are given here, so only their types tell the three lists apart.
    container.BindInstance(_buses);
    container.BindInstance(_levelSeasons);
    container.BindInstance(_achievements);
}

REGISTER_ASSET(CollectionInstaller)

} // namespace Installers
