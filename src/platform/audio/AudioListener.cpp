#include "platform/audio/AudioListener.hpp"

#include "platform/audio/AudioSource.hpp"
#include "platform/audio/HeadlessAudioBackend.hpp"
#include "platform/engine/World.hpp"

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
    World* AttachedWorld = nullptr;
    int Hook = 0;
    /// Counts attachments, so a hook that dies late can tell it is no longer the current one.
    uint64_t Attachment = 0;
};

AudioState& State() {
    static AudioState state;
    return state;
}

/// Lives inside the world's frame hook: when the world ends, its hooks go, and this tells the
/// audio that it is no longer driven (and that the run's pause is over).
struct AttachmentGuard {
    explicit AttachmentGuard(uint64_t attachment)
        : Attachment(attachment) {}
    AttachmentGuard(const AttachmentGuard&) = delete;
    AttachmentGuard& operator=(const AttachmentGuard&) = delete;
    ~AttachmentGuard() {
        AudioState& s = State();
        if (s.Attachment != Attachment) {
            return;
        }
        s.AttachedWorld = nullptr;
        s.Hook = 0;
        s.Paused = false;
        s.Backend->SetPaused(false);
    }

    uint64_t Attachment;
};

} // namespace

void AudioListener::SetPause(bool paused) {
    AudioState& s = State();
    s.Paused = paused;
    s.Backend->SetPaused(paused);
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

void AudioListener::AttachTo(World& world) {
    AudioState& s = State();
    if (s.AttachedWorld == &world) {
        return;
    }
    uint64_t attachment = ++s.Attachment;
    if (s.AttachedWorld) {
        s.AttachedWorld->RemoveFrameHook(s.Hook);
    }
    auto guard = std::make_shared<AttachmentGuard>(attachment);
    s.Hook = world.AddFrameHook(FramePhase::Input,
                                [guard, &world] { AdvanceFrame(world.GetTime().UnscaledDeltaTime); });
    s.AttachedWorld = &world;
}

World* AudioListener::AttachedWorld() {
    return State().AttachedWorld;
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
