#pragma once

#include "platform/assets/AssetRegistry.hpp"
#include "platform/di/IInstaller.hpp"

namespace Variables {
class BoolVariable;
class FloatVariable;
class IntVariable;
} // namespace Variables

namespace Installers {

/// Hands out the shared observable variables under their identifiers: the settings group
/// (volumes, ambient switch) and the gameplay group (stars, play time, parking timer). Every
/// consumer of one identifier holds the same variable.
class VariableInstaller final : public Engine::Asset, public Engine::IInstaller {
    BUSBAY_ASSET(VariableInstaller)
public:
    void LoadFields(const Engine::JsonFields& fields) override;
    void InstallBindings(Engine::DiContainer& container) override;

private:
    Variables::BoolVariable* _ambientEnabled = nullptr;
    Variables::FloatVariable* _musicVolume = nullptr;
    Variables::FloatVariable* _soundsVolume = nullptr;
    Variables::FloatVariable* _levelPlayTime = nullptr;
    Variables::IntVariable* _levelStarsAmount = nullptr;
    Variables::FloatVariable* _parkingTimer = nullptr;
};

} // namespace Installers
