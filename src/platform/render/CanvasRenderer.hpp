#pragma once

#include "platform/render/Renderer.hpp"

namespace Engine {

class DrawList;

/// A renderer that draws itself into the world's top-down picture: for pictures a shape
/// description cannot hold (a gauge, a reading that changes every step). The picture calls
/// `Paint` once per drawn frame while the renderer is active and enabled, in layer and order
/// among the shape renderers, with `canvas` in world metres on the ground plane (x, z).
/// `Paint` only adds to the canvas; it changes nothing in the game.
class CanvasRenderer : public Renderer {
public:
    /// For references to "the canvas renderer on this object" in scene files.
    static constexpr const char* TYPE_NAME = "CanvasRenderer";

    virtual void Paint(DrawList& canvas) const = 0;

protected:
    CanvasRenderer() = default;
};

} // namespace Engine
