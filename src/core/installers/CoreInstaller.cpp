#include "core/installers/CoreInstaller.hpp"

#include "achievements/core/AchievementManager.hpp"
#include "platform/assets/LoadContext.hpp"
#include "platform/di/DiContainer.hpp"
#include "platform/di/InstantiateTemplate.hpp"

#include <stdexcept>

namespace Installers {

void CoreInstaller::LoadFields(const Engine::JsonFields& fields) {
    fields.Require("_servicePrefab", _servicePrefab);
    if (!_servicePrefab.GetPrefab()) {
        fields.At("_servicePrefab")
            .Fail(_servicePrefab.EntryName(), "the id of the services template for this platform, not null");
    }
}

void CoreInstaller::InstallBindings(Engine::DiContainer& container) {
    const Engine::ObjectTemplate* servicePrefab = _servicePrefab.GetPrefab();
    if (!servicePrefab) {
        throw std::logic_error("CoreInstaller " + Id() + " has no services template for this platform");
    }
    Engine::InstantiateTemplate(container, *servicePrefab);
    // The services start in binding order: music, user settings, achievements, ads.
    // (MusicManager and UserSettingsManager are bound here, before the achievements; AdService after.)
    // The container drives start-up, Tick and Dispose from the class itself; the interfaces are
    // not bound, since every service shares them.
    container.BindService<Achievements::Core::AchievementManager>();
}

REGISTER_ASSET(CoreInstaller)

} // namespace Installers
