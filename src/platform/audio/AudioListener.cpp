/*
 * Ties the current context's audio to the frames of one world. Registering a source attaches the
 * audio to the current world through a frame hook, and each run of that hook advances the backend
 * and then refreshes the registered sources. Pause flag, backend, hook and source list all live in
 * AudioContext, so the functions here keep no state of their own.
 */
#include "platform/audio/AudioListener.hpp"

#include "platform/audio/AudioContext.hpp"
#include "platform/audio/AudioSource.hpp"
#include "platform/audio/DefaultAudioBackend.hpp"
#include "platform/engine/EngineContext.hpp"
#include "platform/engine/World.hpp"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

namespace Engine {
namespace {

AudioContext& State() {
    return AudioContext::Current();
}

} // namespace

void AudioListener::SetPause(bool paused) {
    AudioContext& s = State();
    s.Paused = paused;
    s.Backend->SetPaused(paused);
    // A pause can come before any source is enabled, so it attaches the audio itself if a world is
    // running. With no world, the pause is only stored and passed to the backend.
    if (!s.AttachedWorld) {
        if (World* world = World::TryCurrent()) {
            AttachTo(*world);
        }
    }
}

bool AudioListener::IsPaused() {
    return State().Paused;
}

IAudioBackend& AudioListener::Backend() {
    return *State().Backend;
}

void AudioListener::SetBackend(std::unique_ptr<IAudioBackend> backend) {
    AudioContext& s = State();
    if (size_t playing = s.Backend->VoiceCount(); playing > 0) {
        throw std::logic_error("The audio backend can't be replaced while " + std::to_string(playing) +
                               " voices play");
    }
    if (!backend) {
        backend = MakeDefaultAudioBackend();
    }
    backend->SetPaused(s.Paused);
    s.Backend = std::move(backend);
}

void AudioListener::AttachTo(World& world) {
    // Audio advances in the input step of the world it plays in; when that world ends, the
    // audio is no longer driven and the run's pause is over (`AudioContext::WorldEnded`).
    AudioContext& s = world.Context().Audio();
    if (s.AttachedWorld == &world) {
        return;
    }
    // The old hook must go before its handle is overwritten, or two worlds would both advance the
    // audio.
    if (s.AttachedWorld) {
        s.AttachedWorld->RemoveFrameHook(s.Hook);
    }
    s.Hook = world.AddFrameHook(FramePhase::Input,
                                [&s, &world] { AdvanceFrame(s, world.GetTime().UnscaledDeltaTime); });
    s.AttachedWorld = &world;
}

World* AudioListener::AttachedWorld() {
    const AudioContext* s = AudioContext::TryCurrent();
    return s ? s->AttachedWorld : nullptr;
}

void AudioListener::Register(AudioSource& source) {
    AudioContext& s = State();
    AttachTo(World::Current());
    if (std::find(s.Sources.begin(), s.Sources.end(), &source) == s.Sources.end()) {
        s.Sources.push_back(&source);
    }
}

void AudioListener::Unregister(AudioSource& source) {
    // A source's destructor may run when no context is current, and after OnDisable has already
    // removed it; both cases do nothing.
    if (AudioContext* s = AudioContext::TryCurrent()) {
        std::erase(s->Sources, &source);
    }
}

void AudioListener::AdvanceFrame(AudioContext& s, double unscaledSeconds) {
    s.Backend->Update(unscaledSeconds);
    // Runs after the backend's update, so a voice that ended in this step is dropped in the same
    // frame.
    for (size_t i = 0; i < s.Sources.size(); ++i) {
        s.Sources[i]->RefreshVoices();
    }
}

} // namespace Engine
