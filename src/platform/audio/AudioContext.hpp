#pragma once

#include "platform/audio/IAudioBackend.hpp"
#include "platform/engine/EngineContext.hpp"

#include <filesystem>
#include <memory>
#include <vector>

namespace Engine {

class AudioSource;
class World;

/// The sound part of an engine context (`AudioListener`): the backend sources play on, the
/// pause, the enabled sources, and the world whose frames drive them.
struct AudioContext final : EngineContextPart {
    AudioContext();
    ~AudioContext();
    AudioContext(const AudioContext&) = delete;
    AudioContext& operator=(const AudioContext&) = delete;

    /// The current engine context's; throws std::logic_error when there is none.
    static AudioContext& Current();
    static AudioContext* TryCurrent();

    /// When `world` drove the audio, it no longer does, and the pause is over.
    void WorldEnded(World& world) override;

    std::unique_ptr<IAudioBackend> Backend;
    bool Paused = false;
    /// Enabled sources, in the order they were enabled.
    std::vector<AudioSource*> Sources;
    World* AttachedWorld = nullptr;
    int Hook = 0;
    /// Where the sounds made at build time are found (`AudioClip::SetGeneratedFolder`).
    std::filesystem::path GeneratedFolder;
};

} // namespace Engine
