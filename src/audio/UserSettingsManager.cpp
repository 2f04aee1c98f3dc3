/*
 * Ties two volume variables to the preference store and to the mixer. Inject resolves the mixer
 * and the variables; Initialize subscribes and then pushes the stored values through the
 * variables, so loading takes the same path as a later change by the player. Each change handler
 * saves the linear value first and then hands it to SetMixerVolumeParameter, which converts it to
 * decibels.
 */
#include "audio/UserSettingsManager.hpp"

#include "core/FloatVariable.hpp"
#include "core/VariableInstallId.hpp"
#include "platform/audio/AudioMixer.hpp"
#include "platform/di/DiContainer.hpp"
#include "platform/engine/Log.hpp"
#include "platform/engine/MessageText.hpp"
#include "platform/prefs/PreferenceStore.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace Services {
namespace {

// The store is looked up on each use rather than kept, and its absence is an error, not a silent
// loss of settings.
Engine::PreferenceStore& Prefs() {
    Engine::PreferenceStore* store = Engine::PreferenceStore::Current();
    if (!store) {
        throw std::logic_error("UserSettingsManager: no preference store is in use");
    }
    return *store;
}

/// The volume stored under `key`: `fallback` when there is none; clamped into 0..1, with an
/// error line, when it is outside; `fallback`, with an error line, when it is no number (text,
/// null, a number too large for a float).
float StoredVolume(const Engine::PreferenceStore& prefs, const char* key, float fallback) {
    const std::string where = std::string("The volume ") + key + " in " + prefs.File().string();
    // HasKey and GetOtherText together tell the cases apart: a key without other text is a string,
    // neither is no entry, other text without a key is a value that cannot be used, and both
    // together are a number.
    if (prefs.HasKey(key) && !prefs.GetOtherText(key)) {
        Engine::Log::Error(where + " is the text " + Engine::QuoteInput(prefs.GetString(key)) +
                           ", not a number from 0 to 1; using " + Engine::NumberText(fallback));
        return fallback;
    }
    const std::optional<std::string> other = prefs.GetOtherText(key);
    // Nothing is stored, which is normal on a first start, so no error is logged.
    if (!other) {
        return fallback;
    }
    if (!prefs.HasKey(key)) {
        Engine::Log::Error(where + " is " + Engine::QuoteInput(*other) +
                           ", not a number from 0 to 1; using " + Engine::NumberText(fallback));
        return fallback;
    }
    const float value = prefs.GetFloat(key, fallback);
    // A stored 1.5 becomes 1 and a stored -0.2 becomes 0; the comparison below logs only values
    // that were changed.
    const float clamped = std::clamp(value, 0.0f, 1.0f);
    if (clamped != value) {
        Engine::Log::Error(where + " is " + *other + ", outside 0 to 1; using " +
                           Engine::NumberText(clamped));
    }
    return clamped;
}

} // namespace

using Variables::VariableInstallId;

void UserSettingsManager::Inject(const Engine::DiContainer& container) {
    _mixer = &container.Resolve<Engine::AudioMixer>();
    _musicVolume = &container.Resolve<Variables::FloatVariable>(VariableInstallId::MusicVolume);
    _soundsVolume = &container.Resolve<Variables::FloatVariable>(VariableInstallId::SoundsVolume);
}

void UserSettingsManager::Initialize() {
    // Subscribing comes before the values are set; the other way round, the loaded volumes would
    // not reach the mixer through the handlers.
    _musicVolume->ValueChanged.Subscribe(this, &UserSettingsManager::MusicVolumeOnValueChanged);
    _soundsVolume->ValueChanged.Subscribe(this, &UserSettingsManager::SoundsVolumeOnValueChanged);
    // The handler writes the result back, so a clamped or replaced value also takes the place of
    // the bad entry in the store.
    _musicVolume->SetValue(StoredVolume(Prefs(), MUSIC_VOLUME_PP_KEY, _musicVolume->DefaultValue()));
    _soundsVolume->SetValue(StoredVolume(Prefs(), SOUNDS_VOLUME_PP_KEY, _soundsVolume->DefaultValue()));
    Engine::Log::Info("User settings manager initialized");
}

void UserSettingsManager::Dispose() {
    // Uses the pointers from Inject, so Inject must have run before this is called.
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
    // Zero needs its own branch because its logarithm is minus infinity.
    if (value <= 0.0f) {
        mixer.SetFloat(name, SILENT_DB);
    } else if (value >= 1.0f) {
        mixer.ClearFloat(name);
    } else {
        // A volume of 0.1 gives -20 dB, and 0.0001 gives -80 dB, the level used for silence.
        mixer.SetFloat(name, 20.0f * std::log10(value));
    }
}

} // namespace Services
