/*
 * Plays clips through one main voice and a list of one-shots, of which the source holds only the
 * ids the backend hands out. Changes to volume, mute or group go through RefreshVoices, which
 * pushes the new gain to the voices. The listener calls it each frame as well, which is how mixer
 * changes reach sound already playing and how ended voices are dropped. Enabling registers the
 * source before it may play; disabling stops its voices before it unregisters.
 */
#include "platform/audio/AudioSource.hpp"

#include "platform/assets/ComponentRegistry.hpp"
#include "platform/assets/LoadContext.hpp"
#include "platform/audio/AudioClip.hpp"
#include "platform/audio/AudioListener.hpp"
#include "platform/audio/AudioMixer.hpp"
#include "platform/engine/GameObject.hpp"
#include "platform/engine/Log.hpp"
#include "platform/engine/MathHelpers.hpp"
#include "platform/engine/MessageText.hpp"

#include <algorithm>
#include <cmath>

namespace Engine {

AudioSource::~AudioSource() {
    // A source destroyed without being disabled (its object never awoke) holds no voices; one
    // that played was enabled, and OnDisable stopped it.
    AudioListener::Unregister(*this);
}

void AudioSource::Play() {
    if (!IsActiveAndEnabled()) {
        Log::Error("Can't play a disabled audio source on " + QuoteInput(GetGameObject().Path()));
        return;
    }
    IAudioBackend& backend = AudioListener::Backend();
    // The old voice ends even when no clip is set, so a source without a clip reads as not playing
    // afterwards. Stopping NO_VOICE is ignored by the backend.
    backend.Stop(_voice);
    _voice = NO_VOICE;
    if (_clip) {
        _voice = backend.Play(*_clip, _loop, EffectiveGain());
    }
}

void AudioSource::PlayOneShot(const AudioClip* clip, float volumeScale) {
    if (!IsActiveAndEnabled()) {
        Log::Error("Can't play a disabled audio source on " + QuoteInput(GetGameObject().Path()));
        return;
    }
    if (!clip) {
        return;
    }
    // A negative or NaN scale becomes 0: the one-shot still takes a voice and runs its length, but
    // silently.
    float scale = std::isnan(volumeScale) ? 0.0f : std::max(volumeScale, 0.0f);
    VoiceId voice = AudioListener::Backend().Play(*clip, false, EffectiveGain() * scale);
    // The scale is kept beside the id because RefreshVoices works out the gain anew. At volume 0.5
    // a scale of 0.4 plays at 0.2; raising the volume to 1 moves it to 0.4.
    _oneShots.push_back({voice, scale});
}

void AudioSource::Stop() {
    IAudioBackend& backend = AudioListener::Backend();
    backend.Stop(_voice);
    _voice = NO_VOICE;
    for (const OneShot& shot : _oneShots) {
        backend.Stop(shot.Voice);
    }
    _oneShots.clear();
}

bool AudioSource::IsPlaying() const {
    return _voice != NO_VOICE && AudioListener::Backend().IsPlaying(_voice);
}

size_t AudioSource::OneShotCount() const {
    const IAudioBackend& backend = AudioListener::Backend();
    // Asks the backend about each voice, since the list may hold ended ones until the next
    // refresh.
    return size_t(std::count_if(_oneShots.begin(), _oneShots.end(),
                                [&backend](const OneShot& s) { return backend.IsPlaying(s.Voice); }));
}

double AudioSource::Time() const {
    return _voice == NO_VOICE ? 0.0 : AudioListener::Backend().Position(_voice);
}

void AudioSource::SetClip(const AudioClip* clip) {
    // Setting the same clip again leaves the main voice playing undisturbed.
    if (clip == _clip) {
        return;
    }
    _clip = clip;
    AudioListener::Backend().Stop(_voice);
    _voice = NO_VOICE;
}

void AudioSource::SetVolume(float volume) {
    _volume = Clamp01(volume);
    RefreshVoices();
}

void AudioSource::SetLoop(bool loop) {
    _loop = loop;
    AudioListener::Backend().SetLoop(_voice, loop);
}

void AudioSource::SetMute(bool mute) {
    _mute = mute;
    RefreshVoices();
}

void AudioSource::SetOutputGroup(const AudioMixerGroup* group) {
    _outputGroup = group;
    RefreshVoices();
}

float AudioSource::EffectiveGain() const {
    if (_mute) {
        return 0.0f;
    }
    return _volume * (_outputGroup ? _outputGroup->Gain() : 1.0f);
}

void AudioSource::RefreshVoices() {
    IAudioBackend& backend = AudioListener::Backend();
    // Ended voices go first, so a source with nothing sounding returns before it walks the mixer
    // chain.
    if (_voice != NO_VOICE && !backend.IsPlaying(_voice)) {
        _voice = NO_VOICE;
    }
    std::erase_if(_oneShots, [&backend](const OneShot& s) { return !backend.IsPlaying(s.Voice); });
    if (_voice == NO_VOICE && _oneShots.empty()) {
        return;
    }
    float gain = EffectiveGain();
    // The main voice may be NO_VOICE here when only one-shots sound; the backend ignores that id.
    backend.SetGain(_voice, gain);
    for (const OneShot& shot : _oneShots) {
        backend.SetGain(shot.Voice, gain * shot.VolumeScale);
    }
}

void AudioSource::LoadFields(const JsonFields& fields) {
    AudioClip* clip = nullptr;
    fields.Read("clip", clip);
    _clip = clip;
    fields.Read("volume", _volume);
    // Written as a negated range check so that NaN is refused too. SetVolume clamps instead, but
    // an authored value out of range is an error.
    if (!(_volume >= 0.0f && _volume <= 1.0f)) {
        fields.Fail("volume", "a volume from 0 to 1");
    }
    fields.Read("loop", _loop);
    fields.Read("playOnAwake", _playOnAwake);
    fields.Read("mute", _mute);
    AudioMixerGroup* group = nullptr;
    fields.Read("outputGroup", group);
    _outputGroup = group;
}

void AudioSource::Start() {
    _hasStarted = true;
    if (_playOnAwake) {
        Play();
    }
}

void AudioSource::OnEnable() {
    AudioListener::Register(*this);
    // On the first enable Start hasn't run, so playing is left to it; otherwise the clip would
    // start here and then again in Start. Later enables play from here, as Start has already run.
    if (_hasStarted && _playOnAwake) {
        Play();
    }
}

void AudioSource::OnDisable() {
    // Stopping comes first: an unregistered source gets no more frame refreshes, so voices left
    // running would miss mixer changes.
    Stop();
    AudioListener::Unregister(*this);
}

REGISTER_COMPONENT(AudioSource)

} // namespace Engine
