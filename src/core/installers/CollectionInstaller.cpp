/*
 * Reads the catalogue's three arrays from the asset's JSON fields and binds each of them whole in
 * the container. Loading then walks the achievements once more, so that a null entry or a repeated
 * id is reported there with its index and not first noticed by a user of the bound array.
 */
#include "core/installers/CollectionInstaller.hpp"

#include "achievements/core/AchievementBase.hpp"
#include "platform/assets/LoadContext.hpp"
#include "platform/di/DiContainer.hpp"
#include "progress/BusData.hpp"
#include "progress/LevelsSeasonData.hpp"

#include <set>

namespace Installers {

void CollectionInstaller::LoadFields(const Engine::JsonFields& fields) {
    fields.Read("_buses", _buses);
    fields.Read("_levelSeasons", _levelSeasons);
    fields.Read("_achievements", _achievements);
    std::set<std::string> ids;
    for (size_t i = 0; i < _achievements.size(); ++i) {
        // Has to come before the id check, which calls `GetId()` on the entry.
        if (!_achievements[i]) {
            fields.At("_achievements").Fail(std::to_string(i), "the id of an achievement, not null");
        }
        // The saved list finds an achievement by its id: a second one would take the first's progress.
        if (!ids.insert(_achievements[i]->GetId()).second) {
            // `insert` gives false in `second` when the id is already in the set.
            fields.At("_achievements")
                .Fail(std::to_string(i), "an achievement whose _id is not used by another one (\"" +
                                             Engine::JsonFields::Excerpt(_achievements[i]->GetId()) +
                                             "\" is)");
        }
    }
}

void CollectionInstaller::InstallBindings(Engine::DiContainer& container) {
    container.BindInstance(_buses);
    container.BindInstance(_levelSeasons);
    container.BindInstance(_achievements);
}

REGISTER_ASSET(CollectionInstaller)

} // namespace Installers
