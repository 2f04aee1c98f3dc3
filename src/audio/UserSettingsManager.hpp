#pragma once

#include "platform/di/IDisposable.hpp"
#include "platform/di/IInitializable.hpp"

namespace Engine {
class AudioMixer;
class DiContainer;
} // namespace Engine
namespace Variables {
class FloatVariable;
} // namespace Variables

namespace Services {

/// Keeps the player's two volumes: loads them from the preference store at start-up (the
/// variables' defaults when nothing is stored; a stored value outside 0 to 1 is clamped into it,
/// one that is no number is replaced by the default, each with an error line), writes them back
/// on every change and applies them to the mixer as attenuation. One instance for the run,
/// created and driven by the application's container.
class UserSettingsManager final : public Engine::IInitializable, public Engine::IDisposable {
public:
    static constexpr const char* MUSIC_VOLUME_PP_KEY = "music_volume";
    static constexpr const char* SOUNDS_VOLUME_PP_KEY = "sounds_volume";
    static constexpr const char* MUSIC_VOLUME_MIXER_PARAMETER = "music_volume";
    static constexpr const char* SOUNDS_VOLUME_MIXER_PARAMETER = "sounds_volume";
    /// The attenuation of a volume of 0, in dB: silence on the mixer.
    static constexpr float SILENT_DB = -80.0f;

    void Inject(const Engine::DiContainer& container);

    /// Subscribes to both variables, then sets each from the store (so both handlers run once:
    /// the mixer is set up and both values are written back).
    void Initialize() override;
    void Dispose() override;

    /// Applies a linear volume to an exposed mixer parameter: at or below 0 the parameter is
    /// SILENT_DB, at or above 1 it goes back to the mixer's authored value, between them it is
    /// 20·log10(value) dB in single precision (0.5 gives about −6.02 dB).
    static void SetMixerVolumeParameter(Engine::AudioMixer& mixer, const char* name, float value);

private:
    void MusicVolumeOnValueChanged(float value);
    void SoundsVolumeOnValueChanged(float value);

    Engine::AudioMixer* _mixer = nullptr;
    Variables::FloatVariable* _musicVolume = nullptr;
    Variables::FloatVariable* _soundsVolume = nullptr;
};

} // namespace Services
