#pragma once

#include "platform/audio/IAudioBackend.hpp"

#include <memory>
#include <optional>
#include <vector>

namespace Engine::Sfml {

/// Before the first SFML audio object of the run: on a machine with no sound card (`/dev/snd`
/// missing, as in containers and CI) points OpenAL Soft at PulseAudio, then its null output
/// (`ALSOFT_DRIVERS=pulse,null`), so opening the device neither fails nor prints ALSA errors.
/// A value the user set is left alone. True when it set the variable. The backend calls it.
bool PrepareQuietAudioDevice();

/// The desktop's sound: clips play from their files (WAV, Ogg Vorbis) through SFML on OpenAL.
/// A short clip's file is decoded once, on its first play, and kept for the backend's life; each
/// of its voices is one SFML sound. A long clip (music, an ambient bed: longer than
/// STREAM_ABOVE_SECONDS) is never loaded whole: each voice streams it from its file. A voice's position and
/// its end come from the device, which keeps its own time; `Update` forgets the voices the device has
/// finished, so `IsPlaying` changes only at the start of a frame, as on the headless backend.
///
/// A clip with nothing to play — no file, a file that won't decode, or no sound device at all —
/// plays silence for its length on the frame clock, exactly as the headless backend does, so
/// the game behaves the same with or without sound.
///
/// The device is opened once, by the constructor, and held until the destructor. Gains are
/// linear; the device holds them between 0 and 1. Main thread only.
class SfmlAudioBackend final : public IAudioBackend {
public:
    /// Clips longer than this, in seconds, stream from their files.
    static constexpr double STREAM_ABOVE_SECONDS = 10.0;

    /// What OpenAL Soft's null output is, the device taken where there is neither a sound card
    /// nor a sound server: it plays, into nothing.
    enum class NullOutput {
        /// A device like any other: voices play on it (what the backend's own checks listen to).
        Counts,
        /// No device: it is closed again at once and every voice keeps time on the frame clock,
        /// so what nobody can hear costs no mixing, no decoding and no memory (the mixer's
        /// voices alone hold some 8 MB).
        IsNoDevice,
    };

    explicit SfmlAudioBackend(NullOutput nullOutput = NullOutput::Counts);
    ~SfmlAudioBackend() override;
    SfmlAudioBackend(const SfmlAudioBackend&) = delete;
    SfmlAudioBackend& operator=(const SfmlAudioBackend&) = delete;

    VoiceId Play(const AudioClip& clip, bool loop, float gain) override;
    void Stop(VoiceId voice) override;
    bool IsPlaying(VoiceId voice) const override;
    double Position(VoiceId voice) const override;
    void SetGain(VoiceId voice, float gain) override;
    void SetLoop(VoiceId voice, bool loop) override;
    void SetPaused(bool paused) override;
    bool IsPaused() const override;
    void Update(double unscaledSeconds) override;
    size_t VoiceCount() const override;

    /// Whether a sound device opened (OpenAL Soft's null output counts unless the constructor
    /// was told otherwise). Without one, every voice plays silence on the frame clock.
    bool HasDevice() const;
    /// Whether the device open is OpenAL Soft's null output.
    bool PlaysIntoNothing() const;
    /// True when the voice sounds from its clip's file on the device; false when it keeps time
    /// on the frame clock, and for an ended voice.
    bool IsOnDevice(VoiceId voice) const;
    /// The linear gain the voice plays at now, as the device holds it; empty once it has ended.
    std::optional<float> Gain(VoiceId voice) const;
    /// Whether a voice of `clip` streams from its file rather than playing a decoded buffer.
    static bool ShouldStream(const AudioClip& clip);
    /// True while the voice streams from its file on the device.
    bool IsStreamed(VoiceId voice) const;
    /// The voices playing now, oldest first.
    std::vector<VoiceId> Voices() const;

private:
    struct State;
    std::unique_ptr<State> _state;
};

} // namespace Engine::Sfml
