#pragma once

// For the backend's own .cpp files only: how the desktop device draws a draw list.

#include "platform/render/DrawList.hpp"

#include <functional>
#include <memory>

namespace sf {
class RenderTexture;
class Texture;
} // namespace sf

namespace Engine::Sfml {

/// Draws draw lists in pixel coordinates onto render textures, antialiased: the list is drawn
/// into a multisampled layer of the target's size (premultiplied alpha), which is then laid over
/// the target. A list equal to the one drawn before (same triangles, batches and texture
/// versions, same size) is not drawn again: the layer is reused. CPU textures (glyph atlases)
/// are uploaded when their version changes. Main thread only, with the device's GL context.
class ListPainter {
public:
    /// Finds the texture of a device image (a picture that is a render texture), or null.
    using ImageTextures = std::function<const sf::Texture*(DeviceImageId)>;

    explicit ListPainter(ImageTextures images);
    ~ListPainter();
    ListPainter(const ListPainter&) = delete;
    ListPainter& operator=(const ListPainter&) = delete;

    void Draw(sf::RenderTexture& target, const DrawList& list);
    /// Whether the layer is multisampled (false when the GPU refused).
    bool Multisampled() const;
    /// Lists drawn into the layer, and lists that reused it unchanged.
    uint64_t LayersDrawn() const;
    uint64_t LayersReused() const;

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

} // namespace Engine::Sfml
