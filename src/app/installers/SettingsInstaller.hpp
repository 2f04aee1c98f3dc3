/*
 * Declares the installer that takes two settings assets from its authored fields and binds them in
 * the container.
 */
#pragma once

#include "platform/assets/AssetRegistry.hpp"
#include "platform/di/IInstaller.hpp"

namespace Settings {
class AdsSettings;
class GameSettings;
} // namespace Settings

namespace Installers {

/// Hands out the shared settings assets.
class SettingsInstaller final : public Engine::Asset, public Engine::IInstaller {
    BUSBAY_ASSET(SettingsInstaller)
public:
    void LoadFields(const Engine::JsonFields& fields) override;
    void InstallBindings(Engine::DiContainer& container) override;

private:
    // Null until LoadFields fills them in; InstallBindings dereferences both without a check.
    Settings::GameSettings* _gameSettings = nullptr;
    Settings::AdsSettings* _adsSettings = nullptr;
};

} // namespace Installers
