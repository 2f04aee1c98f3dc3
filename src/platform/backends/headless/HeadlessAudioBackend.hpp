#pragma once

#include "platform/audio/IAudioBackend.hpp"

#include <vector>

namespace Engine {

/// The audio backend of headless runs and tests: no device, exact time. Each voice keeps its
/// play position in seconds and moves by the frame time `Update` is given; a voice that does not
/// loop ends once its position reaches the clip's length (within 1e-9 s, the engine's tolerance
/// for accumulated frame times), a loop wraps. Nothing here ever touches a sound device.
class HeadlessAudioBackend final : public IAudioBackend {
public:
    /// What a test can see of one voice.
    struct Voice {
        VoiceId Id;
        const AudioClip* Clip;
        /// Seconds into the clip.
        double Position;
        /// Linear gain last set.
        float Gain;
        bool Loop;
    };

    VoiceId Play(const AudioClip& clip, bool loop, float gain) override;
    void Stop(VoiceId voice) override;
    bool IsPlaying(VoiceId voice) const override;
    double Position(VoiceId voice) const override;
    void SetGain(VoiceId voice, float gain) override;
    void SetLoop(VoiceId voice, bool loop) override;
    void SetPaused(bool paused) override { _paused = paused; }
    bool IsPaused() const override { return _paused; }
    void Update(double unscaledSeconds) override;
    size_t VoiceCount() const override { return _voices.size(); }

    /// The voices playing now, oldest first. The view is invalidated by the next call.
    const std::vector<Voice>& Voices() const { return _voices; }
    /// The voice, or null once it has ended.
    const Voice* Find(VoiceId voice) const;

private:
    Voice* FindMutable(VoiceId voice);

    // Sorted by id: ids only grow, so appending keeps the order and lookups can bisect.
    std::vector<Voice> _voices;
    VoiceId _nextId = 1;
    bool _paused = false;
};

} // namespace Engine
