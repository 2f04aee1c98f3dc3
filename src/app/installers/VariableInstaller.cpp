/*
 * Reads six references to shared variable assets and binds each under its own identifier.
 * LoadFields must have filled the pointers before InstallBindings dereferences them.
 */
#include "app/installers/VariableInstaller.hpp"

#include "core/BoolVariable.hpp"
#include "core/FloatVariable.hpp"
#include "core/IntVariable.hpp"
#include "core/VariableInstallId.hpp"
#include "platform/assets/LoadContext.hpp"
#include "platform/di/DiContainer.hpp"

namespace Installers {

void VariableInstaller::LoadFields(const Engine::JsonFields& fields) {
    // The type of each member decides which kind of variable asset its field refers to: one bool,
    // one int and four floats.
    fields.Require("_ambientEnabled", _ambientEnabled);
    fields.Require("_musicVolume", _musicVolume);
    fields.Require("_soundsVolume", _soundsVolume);
    fields.Require("_levelPlayTime", _levelPlayTime);
    fields.Require("_levelStarsAmount", _levelStarsAmount);
    fields.Require("_parkingTimer", _parkingTimer);
}

void VariableInstaller::InstallBindings(Engine::DiContainer& container) {
    using Variables::VariableInstallId;
    // Four of the bindings are FloatVariables, so the identifier is what tells them apart;
    // swapping two would still compile.
    container.BindInstance(VariableInstallId::SoundsVolume, *_soundsVolume);
    container.BindInstance(VariableInstallId::MusicVolume, *_musicVolume);
    container.BindInstance(VariableInstallId::AmbientEnabled, *_ambientEnabled);
    container.BindInstance(VariableInstallId::LevelStarsAmount, *_levelStarsAmount);
    container.BindInstance(VariableInstallId::LevelPlayTime, *_levelPlayTime);
    container.BindInstance(VariableInstallId::ParkingTimer, *_parkingTimer);
}

REGISTER_ASSET(VariableInstaller)

} // namespace Installers
