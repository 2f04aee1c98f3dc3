#pragma once

#include "platform/audio/IAudioBackend.hpp"
#include "platform/engine/Behaviour.hpp"

#include <vector>

namespace Engine {

class AudioClip;
class AudioMixerGroup;

/// Plays clips on its object. Authored fields: `clip` (asset id of an AudioClip), `volume`
/// (0..1, default 1), `loop`, `playOnAwake` (default false), `outputGroup` (a mixer group, see
/// FieldCodec<AudioMixerGroup*>; none plays at full gain), `mute`.
///
/// A source has one main voice (`Play`) and any number of one-shots beside it (`PlayOneShot`).
/// Sound moves with unscaled time and stands still in the global pause (`AudioListener`).
/// Disabling the source or deactivating its object stops all its sound; with `playOnAwake` it
/// plays its clip again each time it is enabled (the first time at Start, so fields set right
/// after AddComponent count). Clips and mixer groups are assets, alive for the run, so the
/// source keeps plain pointers to them.
class AudioSource final : public Behaviour {
    BUSBAY_COMPONENT(AudioSource)
public:
    ~AudioSource() override;

    /// Plays the clip from its start, ending what the main voice played. Nothing happens without
    /// a clip; on a disabled source it logs an error and plays nothing.
    void Play();
    /// Plays `clip` once beside whatever sounds, at volume × `volumeScale` (0 or more), without
    /// looping; several may overlap. Null plays nothing.
    void PlayOneShot(const AudioClip* clip, float volumeScale = 1.0f);
    /// Ends the main voice and every one-shot.
    void Stop();
    /// The main voice sounds: true until a clip that does not loop has run out (a loop never
    /// does), also while standing still in the global pause. One-shots don't count.
    bool IsPlaying() const;
    /// One-shots sounding now.
    size_t OneShotCount() const;
    /// Seconds into the main voice's clip; 0 when it isn't playing.
    double Time() const;

    const AudioClip* Clip() const { return _clip; }
    /// Takes effect at the next Play; a different clip ends the main voice.
    void SetClip(const AudioClip* clip);
    float Volume() const { return _volume; }
    /// Held between 0 and 1; applies to the sound playing now.
    void SetVolume(float volume);
    bool Loop() const { return _loop; }
    /// Applies to the main voice playing now.
    void SetLoop(bool loop);
    bool Mute() const { return _mute; }
    /// A muted source goes on playing, silently.
    void SetMute(bool mute);
    bool PlayOnAwake() const { return _playOnAwake; }
    void SetPlayOnAwake(bool playOnAwake) { _playOnAwake = playOnAwake; }
    /// The mixer group the source plays through; null for none.
    const AudioMixerGroup* OutputGroup() const { return _outputGroup; }
    void SetOutputGroup(const AudioMixerGroup* group);

    /// The linear gain of the main voice: volume × the group's gain × (mute ? 0 : 1). A one-shot
    /// plays at this times its volume scale.
    float EffectiveGain() const;

    void LoadFields(const JsonFields& fields) override;

protected:
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class AudioListener;

    struct OneShot {
        VoiceId Voice;
        float VolumeScale;
    };

    /// Once per frame from the audio's frame step, and after every change of gain.
    void RefreshVoices();

    const AudioClip* _clip = nullptr;
    const AudioMixerGroup* _outputGroup = nullptr;
    float _volume = 1.0f;
    bool _loop = false;
    bool _playOnAwake = false;
    bool _mute = false;
    bool _hasStarted = false;
    VoiceId _voice = NO_VOICE;
    std::vector<OneShot> _oneShots;
};

} // namespace Engine
