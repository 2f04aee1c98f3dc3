#include "app/installers/SettingsInstaller.hpp"

#include "core/GameSettings.hpp"
#include "platform/assets/LoadContext.hpp"
#include "platform/di/DiContainer.hpp"

namespace Installers {

void SettingsInstaller::LoadFields(const Engine::JsonFields& fields) {
    fields.Require("_gameSettings", _gameSettings);
}

void SettingsInstaller::InstallBindings(Engine::DiContainer& container) {
    container.BindInstance(*_gameSettings);
}

REGISTER_ASSET(SettingsInstaller)

} // namespace Installers
