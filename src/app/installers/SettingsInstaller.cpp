/*
 * Reads references to the game and ads settings assets and binds the objects without identifiers,
 * so their type alone tells them apart.
 */
#include "app/installers/SettingsInstaller.hpp"

#include "ads/AdsSettings.hpp"
#include "core/GameSettings.hpp"
#include "platform/assets/LoadContext.hpp"
#include "platform/di/DiContainer.hpp"

namespace Installers {

void SettingsInstaller::LoadFields(const Engine::JsonFields& fields) {
    fields.Require("_gameSettings", _gameSettings);
    fields.Require("_adsSettings", _adsSettings);
}

void SettingsInstaller::InstallBindings(Engine::DiContainer& container) {
    // Both pointers are null until LoadFields has run, so loading must come first.
    container.BindInstance(*_gameSettings);
    container.BindInstance(*_adsSettings);
}

REGISTER_ASSET(SettingsInstaller)

} // namespace Installers
