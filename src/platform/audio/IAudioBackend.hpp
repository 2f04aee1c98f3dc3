#pragma once

#include <cstddef>
#include <cstdint>

namespace Engine {

class AudioClip;

/// One sounding instance of a clip on a backend. Ids are never reused within a run, so a stale
/// id simply reads as ended; `NO_VOICE` (0) is never handed out.
using VoiceId = uint64_t;
inline constexpr VoiceId NO_VOICE = 0;

/// Where sound is made. The game never talks to it: `AudioSource` starts and stops voices and
/// pushes their gains; `AudioListener` owns the backend and drives its pause and its frame.
/// The headless backend keeps exact time with no device; a desktop backend plays the clip's file
/// on the sound device. Gains are linear (0 silent, 1 full) and already include the source's
/// volume, its mute and its mixer group. Main thread only.
class IAudioBackend {
public:
    virtual ~IAudioBackend() = default;

    /// Starts `clip` from its beginning. The clip must outlive the voice (clips are assets,
    /// alive for the run). While the backend is paused the new voice waits at position 0.
    virtual VoiceId Play(const AudioClip& clip, bool loop, float gain) = 0;
    /// Ends a voice at once; an ended or unknown id is ignored.
    virtual void Stop(VoiceId voice) = 0;
    /// True from Play until Stop or, for a voice that does not loop, until its clip has run out.
    /// A voice standing still in the global pause is still playing.
    virtual bool IsPlaying(VoiceId voice) const = 0;
    /// Seconds into the clip (a loop wraps back to 0); 0 for an ended or unknown voice.
    virtual double Position(VoiceId voice) const = 0;
    /// Ignored for an ended or unknown voice.
    virtual void SetGain(VoiceId voice, float gain) = 0;
    virtual void SetLoop(VoiceId voice, bool loop) = 0;

    /// The global pause: every voice stands still while paused and goes on from where it stood.
    virtual void SetPaused(bool paused) = 0;
    virtual bool IsPaused() const = 0;

    /// Called once per frame, at the start of the frame, with the frame's unscaled seconds (the
    /// game's time scale never slows sound). The headless backend moves its voices by it; a
    /// device backend, whose device keeps its own time, forgets the voices that have ended.
    virtual void Update(double unscaledSeconds) = 0;
    /// Voices playing now (paused ones included).
    virtual size_t VoiceCount() const = 0;
};

} // namespace Engine
