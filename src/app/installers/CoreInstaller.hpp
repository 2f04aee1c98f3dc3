#pragma once

#include "core/PlatformDependentReference.hpp"
#include "platform/assets/AssetRegistry.hpp"
#include "platform/assets/ObjectTemplate.hpp"
#include "platform/di/IInstaller.hpp"

namespace Installers {

/// Creates the services object from its template when the application's container is built.
/// The copy is neither bound nor kept: its ServiceInitializer sees to itself from then on. Then
/// binds the plain services, which the container creates and starts in this order: the music
/// manager, the user settings manager, the achievement manager, the ad service.
class CoreInstaller final : public Engine::Asset, public Engine::IInstaller {
    BUSBAY_ASSET(CoreInstaller)
public:
    void LoadFields(const Engine::JsonFields& fields) override;
    void InstallBindings(Engine::DiContainer& container) override;

private:
    Utilities::PlatformDependentReference<const Engine::ObjectTemplate*> _servicePrefab;
};

} // namespace Installers
