#pragma once

#include "platform/audio/IAudioBackend.hpp"

#include <memory>

namespace Engine {

/// The backend a sound context starts with and falls back to: the headless backend's, which
/// defines it (backends/headless/), so the sound code needs no backend of its own.
std::unique_ptr<IAudioBackend> MakeDefaultAudioBackend();

} // namespace Engine
