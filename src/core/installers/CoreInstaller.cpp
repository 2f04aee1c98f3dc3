#include "core/installers/CoreInstaller.hpp"

#include "platform/assets/LoadContext.hpp"
#include "platform/di/InstantiateTemplate.hpp"

#include <stdexcept>

namespace Installers {

void CoreInstaller::LoadFields(const Engine::JsonFields& fields) {
    fields.Require("_servicePrefab", _servicePrefab);
}

void CoreInstaller::InstallBindings(Engine::DiContainer& container) {
    const Engine::ObjectTemplate* servicePrefab = _servicePrefab.GetPrefab();
    if (!servicePrefab) {
        throw std::logic_error("CoreInstaller " + Id() + " has no services template for this platform");
    }
    Engine::InstantiateTemplate(container, *servicePrefab);
}

REGISTER_ASSET(CoreInstaller)

} // namespace Installers
