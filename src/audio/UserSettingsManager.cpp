#include "audio/UserSettingsManager.hpp"

#include "core/FloatVariable.hpp"
#include "core/VariableInstallId.hpp"
#include "platform/audio/AudioMixer.hpp"
#include "platform/di/DiContainer.hpp"
#include "platform/engine/Log.hpp"
#include "platform/prefs/PreferenceStore.hpp"

#include <cmath>
#include <stdexcept>

namespace Services {
namespace {

Engine::PreferenceStore& Prefs() {
    Engine::PreferenceStore* store = Engine::PreferenceStore::Current();
    if (!store) {
        throw std::logic_error("UserSettingsManager: no preference store is in use");
    }
    return *store;
}

} // namespace

using Variables::VariableInstallId;

void UserSettingsManager::Inject(const Engine::DiContainer& container) {
    _mixer = &container.Resolve<Engine::AudioMixer>();
    _musicVolume = &container.Resolve<Variables::FloatVariable>(VariableInstallId::MusicVolume);
    _soundsVolume = &container.Resolve<Variables::FloatVariable>(VariableInstallId::SoundsVolume);
}

void UserSettingsManager::Initialize() {
    _musicVolume->ValueChanged.Subscribe(this, &UserSettingsManager::MusicVolumeOnValueChanged);
    _soundsVolume->ValueChanged.Subscribe(this, &UserSettingsManager::SoundsVolumeOnValueChanged);
    _musicVolume->SetValue(Prefs().GetFloat(MUSIC_VOLUME_PP_KEY, _musicVolume->DefaultValue()));
    _soundsVolume->SetValue(Prefs().GetFloat(SOUNDS_VOLUME_PP_KEY, _soundsVolume->DefaultValue()));
    Engine::Log::Info("User settings manager initialized");
}

void UserSettingsManager::Dispose() {
    _musicVolume->ValueChanged.Unsubscribe(this, &UserSettingsManager::MusicVolumeOnValueChanged);
    _soundsVolume->ValueChanged.Unsubscribe(this, &UserSettingsManager::SoundsVolumeOnValueChanged);
    Engine::Log::Info("User settings manager disposed");
}

void UserSettingsManager::MusicVolumeOnValueChanged(float value) {
    Prefs().SetFloat(MUSIC_VOLUME_PP_KEY, value);
    SetMixerVolumeParameter(*_mixer, MUSIC_VOLUME_MIXER_PARAMETER, value);
}

void UserSettingsManager::SoundsVolumeOnValueChanged(float value) {
    Prefs().SetFloat(SOUNDS_VOLUME_PP_KEY, value);
    SetMixerVolumeParameter(*_mixer, SOUNDS_VOLUME_MIXER_PARAMETER, value);
}

void UserSettingsManager::SetMixerVolumeParameter(Engine::AudioMixer& mixer, const char* name, float value) {
    if (value <= 0.0f) {
        mixer.SetFloat(name, SILENT_DB);
    } else if (value >= 1.0f) {
        mixer.ClearFloat(name);
    } else {
        mixer.SetFloat(name, 20.0f * std::log10(value));
    }
}

} // namespace Services
