/*
 * Governs how long rendering state lives: it is made when an engine context is first asked for it,
 * loses its pipeline images when the attached world ends, and gives up its device images before
 * the device goes.
 */
#include "platform/render/RenderContext.hpp"

#include "platform/engine/EngineContext.hpp"
#include "platform/engine/World.hpp"
#include "platform/render/DefaultRenderDevice.hpp"

#include <algorithm>

namespace Engine {

RenderContext::RenderContext()
    : Device(MakeDefaultRenderDevice()) {}

// The body runs before any member is destroyed, so `Device` still exists while textures release
// their images. Clearing the pool then removes the entries still in use, which the release step
// keeps.
RenderContext::~RenderContext() {
    ReleaseAllDeviceImages();
    Temporaries.clear();
}

RenderContext& EngineContext::Render() const {
    if (!_render) {
        _render = std::make_unique<RenderContext>();
    }
    return static_cast<RenderContext&>(*_render);
}

RenderContext& RenderContext::Current() {
    return EngineContext::Current().Render();
}

RenderContext* RenderContext::TryCurrent() {
    EngineContext* context = EngineContext::TryCurrent();
    return context ? &context->Render() : nullptr;
}

void RenderContext::WorldEnded(World& world) {
    // A world that is not the attached one may end without touching the current picture.
    if (Pipeline.AttachedWorld != &world) {
        return;
    }
    // The world's hooks go with it; the hook need not be removed.
    Pipeline.AttachedWorld = nullptr;
    Pipeline.Hook = 0;
    Pipeline.HasPicture = false;
    Pipeline.WorldImage.Release();
    Pipeline.ScreenImage.Release();
}

void RenderContext::ReleaseAllDeviceImages() {
    // Must come before the copy below is taken: erasing these textures after it could leave
    // dangling pointers in the copy.
    std::erase_if(Temporaries, [](const TemporaryRenderTexture& entry) { return !entry.InUse; });
    // Release unregisters; work on a copy of the list.
    const std::vector<RenderTexture*> created = Created;
    for (RenderTexture* texture : created) {
        texture->Release();
    }
}

} // namespace Engine
