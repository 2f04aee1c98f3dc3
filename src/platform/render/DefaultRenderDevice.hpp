#pragma once

#include "platform/render/IRenderDevice.hpp"

#include <memory>

namespace Engine {

/// The device a render context starts with and falls back to: the headless backend's, which
/// defines it (backends/headless/), so the render code needs no backend of its own.
std::unique_ptr<IRenderDevice> MakeDefaultRenderDevice();

} // namespace Engine
