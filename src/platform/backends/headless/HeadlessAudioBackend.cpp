/*
 * Plays sound as arithmetic: Play appends a voice at position zero, and Update moves the voices
 * on, wraps the loops and erases the others as they run out. A voice is in the list exactly while
 * it plays, so looking up its id also tells whether it has ended.
 */
#include "platform/backends/headless/HeadlessAudioBackend.hpp"

#include "platform/audio/AudioClip.hpp"
#include "platform/audio/DefaultAudioBackend.hpp"

#include <algorithm>
#include <cmath>

namespace Engine {
namespace {

/// The engine's tolerance for sums of frame times (the same as for waits on seconds).
constexpr double END_TOLERANCE = 1e-9;

} // namespace

VoiceId HeadlessAudioBackend::Play(const AudioClip& clip, bool loop, float gain) {
    VoiceId id = _nextId++;
    // Only the clip's address is kept and Update reads its length, so the clip must outlive the
    // voice.
    _voices.push_back(Voice{id, &clip, 0.0, gain, loop});
    return id;
}

void HeadlessAudioBackend::Stop(VoiceId voice) {
    auto it = std::lower_bound(_voices.begin(), _voices.end(), voice,
                               [](const Voice& v, VoiceId id) { return v.Id < id; });
    // The search stops at the first id not below the one asked for, so the ids must be compared:
    // with voices 1 and 3, looking for 2 lands on 3.
    if (it != _voices.end() && it->Id == voice) {
        _voices.erase(it);
    }
}

const HeadlessAudioBackend::Voice* HeadlessAudioBackend::Find(VoiceId voice) const {
    auto it = std::lower_bound(_voices.begin(), _voices.end(), voice,
                               [](const Voice& v, VoiceId id) { return v.Id < id; });
    return it != _voices.end() && it->Id == voice ? &*it : nullptr;
}

HeadlessAudioBackend::Voice* HeadlessAudioBackend::FindMutable(VoiceId voice) {
    return const_cast<Voice*>(Find(voice));
}

bool HeadlessAudioBackend::IsPlaying(VoiceId voice) const {
    return Find(voice) != nullptr;
}

double HeadlessAudioBackend::Position(VoiceId voice) const {
    const Voice* v = Find(voice);
    return v ? v->Position : 0.0;
}

void HeadlessAudioBackend::SetGain(VoiceId voice, float gain) {
    if (Voice* v = FindMutable(voice)) {
        v->Gain = gain;
    }
}

void HeadlessAudioBackend::SetLoop(VoiceId voice, bool loop) {
    if (Voice* v = FindMutable(voice)) {
        v->Loop = loop;
    }
}

void HeadlessAudioBackend::Update(double unscaledSeconds) {
    if (_paused || unscaledSeconds <= 0.0) {
        return;
    }
    std::erase_if(_voices, [unscaledSeconds](Voice& v) {
        double length = v.Clip->Length();
        v.Position += unscaledSeconds;
        if (v.Position + END_TOLERANCE < length) {
            return false;
        }
        if (!v.Loop) {
            return true;
        }
        // A loop of no length stays at its start until stopped; fmod by zero would turn the
        // position into NaN.
        if (length <= 0.0) {
            v.Position = 0.0;
            return false;
        }
        v.Position = std::fmod(v.Position, length);
        // A position a hair short of the end counts as the wrap: 1.9999999999 in a 2 second loop
        // becomes 0.
        if (length - v.Position <= END_TOLERANCE) {
            v.Position = 0.0;
        }
        return false;
    });
}

std::unique_ptr<IAudioBackend> MakeDefaultAudioBackend() {
    return std::make_unique<HeadlessAudioBackend>();
}

} // namespace Engine
