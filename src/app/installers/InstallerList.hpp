#pragma once

#include "platform/assets/AssetRegistry.hpp"

#include <string>
#include <vector>

namespace Engine {
class AssetDatabase;
class DiContainer;
class IInstaller;
} // namespace Engine

namespace Installers {

/// The application's installers in the order they bind: the container is built from them once,
/// when the application starts, before the first scene's components are injected.
class InstallerList final : public Engine::Asset {
    BUSBAY_ASSET(InstallerList)
public:
    void LoadFields(const Engine::JsonFields& fields) override;

    /// Runs every installer's InstallBindings in order. Throws std::logic_error naming an id
    /// that is no installer.
    void InstallAll(Engine::AssetDatabase& assets, Engine::DiContainer& container) const;

private:
    std::vector<std::string> _installers;
};

} // namespace Installers
