#pragma once

#include <memory>

namespace Engine {

struct RenderContext;
class World;

/// What one run of the engine keeps beside its objects: the render device, the screen, the
/// cameras, the render textures and the frame's pictures. A world either makes its own or is
/// given one (`World::Context()`), so two worlds in one process share nothing. The innermost
/// context alive is the current one (`Current()`); the static facades (`Graphics`, `Screen`,
/// `RenderPipeline`, `Camera::Main`) speak for it. Main thread only.
class EngineContext {
public:
    EngineContext();
    ~EngineContext();
    EngineContext(const EngineContext&) = delete;
    EngineContext& operator=(const EngineContext&) = delete;

    /// The context made last of those still alive; throws std::logic_error when there is none.
    static EngineContext& Current();
    static EngineContext* TryCurrent();

    RenderContext& Render() { return *_render; }
    const RenderContext& Render() const { return *_render; }

    /// Called by a world of this context as it ends: what ran in its frames lets go of it.
    void WorldEnded(World& world);

private:
    EngineContext* _previous = nullptr;
    std::unique_ptr<RenderContext> _render;
};

} // namespace Engine
