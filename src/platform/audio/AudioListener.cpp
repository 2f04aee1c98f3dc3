#include "platform/audio/AudioListener.hpp"

#include "platform/audio/AudioSource.hpp"
#include "platform/audio/HeadlessAudioBackend.hpp"
#include "platform/engine/WorldAttachment.hpp"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

namespace Engine {
namespace {

struct AudioState {
    std::unique_ptr<IAudioBackend> Backend = std::make_unique<HeadlessAudioBackend>();
    bool Paused = false;
    /// Enabled sources, in the order they were enabled.
    std::vector<AudioSource*> Sources;
};

AudioState& State() {
    static AudioState state;
    return state;
}

} // namespace

void AudioListener::SetPause(bool paused) {
    AudioState& s = State();
    s.Paused = paused;
    s.Backend->SetPaused(paused);
    if (!Attachment().AttachedWorld()) {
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
    AudioState& s = State();
    if (size_t playing = s.Backend->VoiceCount(); playing > 0) {
        throw std::logic_error("The audio backend can't be replaced while " + std::to_string(playing) +
                               " voices play");
    }
    if (!backend) {
        backend = std::make_unique<HeadlessAudioBackend>();
    }
    backend->SetPaused(s.Paused);
    s.Backend = std::move(backend);
}

WorldAttachment& AudioListener::Attachment() {
    // Audio advances in the input step of the world it plays in; when that world ends, the
    // audio is no longer driven and the run's pause is over.
    static WorldAttachment attachment(
        FramePhase::Input, [](World& world) { AdvanceFrame(world.GetTime().UnscaledDeltaTime); },
        [] {
            AudioState& s = State();
            s.Paused = false;
            s.Backend->SetPaused(false);
        });
    return attachment;
}

void AudioListener::AttachTo(World& world) {
    Attachment().AttachTo(world);
}

World* AudioListener::AttachedWorld() {
    return Attachment().AttachedWorld();
}

void AudioListener::Register(AudioSource& source) {
    AudioState& s = State();
    AttachTo(World::Current());
    if (std::find(s.Sources.begin(), s.Sources.end(), &source) == s.Sources.end()) {
        s.Sources.push_back(&source);
    }
}

void AudioListener::Unregister(AudioSource& source) {
    std::erase(State().Sources, &source);
}

void AudioListener::AdvanceFrame(double unscaledSeconds) {
    AudioState& s = State();
    s.Backend->Update(unscaledSeconds);
    for (size_t i = 0; i < s.Sources.size(); ++i) {
        s.Sources[i]->RefreshVoices();
    }
}

} // namespace Engine
