#include "core/installers/CollectionInstaller.hpp"

#include "platform/assets/LoadContext.hpp"
#include "platform/di/DiContainer.hpp"
#include "progress/BusData.hpp"
#include "progress/LevelsSeasonData.hpp"

namespace Installers {

void CollectionInstaller::LoadFields(const Engine::JsonFields& fields) {
    fields.Read("_buses", _buses);
    fields.Read("_levelSeasons", _levelSeasons);
}

void CollectionInstaller::InstallBindings(Engine::DiContainer& container) {
    container.BindInstance(_buses);
    container.BindInstance(_levelSeasons);
}

REGISTER_ASSET(CollectionInstaller)

} // namespace Installers
