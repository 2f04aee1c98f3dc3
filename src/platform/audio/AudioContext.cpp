/*
 * Gives each engine context its own sound state, and resets the world-bound part of it when that
 * world ends.
 */
#include "platform/audio/AudioContext.hpp"

#include "platform/audio/DefaultAudioBackend.hpp"
#include "platform/engine/EngineContext.hpp"

namespace Engine {

AudioContext::AudioContext()
    : Backend(MakeDefaultAudioBackend()) {}

AudioContext::~AudioContext() = default;

AudioContext& EngineContext::Audio() const {
    // Made on first request, which is also when the default backend is created.
    if (!_audio) {
        _audio = std::make_unique<AudioContext>();
    }
    return static_cast<AudioContext&>(*_audio);
}

AudioContext& AudioContext::Current() {
    return EngineContext::Current().Audio();
}

AudioContext* AudioContext::TryCurrent() {
    EngineContext* context = EngineContext::TryCurrent();
    // Null only without an engine context; otherwise this call too creates the sound part if
    // needed.
    return context ? &context->Audio() : nullptr;
}

void AudioContext::WorldEnded(World& world) {
    if (AttachedWorld != &world) {
        return;
    }
    // The world's hooks go with it; the pause belonged to its run.
    AttachedWorld = nullptr;
    Hook = 0;
    Paused = false;
    Backend->SetPaused(false);
}

} // namespace Engine
