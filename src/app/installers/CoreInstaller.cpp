#include "app/installers/CoreInstaller.hpp"

#include "achievements/core/AchievementManager.hpp"
#include "ads/AdService.hpp"
#include "audio/MusicManager.hpp"
#include "audio/UserSettingsManager.hpp"
#include "gameplay/ghost/GhostService.hpp"
#include "platform/assets/InstantiateTemplate.hpp"
#include "platform/assets/LoadContext.hpp"
#include "platform/di/DiContainer.hpp"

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
    // The plain services, created and started by the container in this order: music, user
    // settings, achievements, ads. Bound under their classes alone: the
    // container drives start-up, per-frame and disposal through whichever of those interfaces a
    // class implements, and nothing asks for the interfaces themselves.
    container.BindService<Services::MusicManager>();
    container.BindService<Services::UserSettingsManager>();
    container.BindService<Achievements::Core::AchievementManager>();
    container.BindService<Services::AdService>();
    // The ghost of the best run: records every attempt, keeps and drives the best.
    container.BindService<Gameplay::Ghost::GhostService>();
}

REGISTER_ASSET(CoreInstaller)

} // namespace Installers
