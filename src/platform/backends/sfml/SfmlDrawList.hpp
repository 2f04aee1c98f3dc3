#pragma once

// For the backend's own .cpp files only: how the desktop device draws a draw list.

#include "platform/render/DrawList.hpp"

#include <glm/vec2.hpp>

#include <cstddef>
#include <functional>
#include <memory>

namespace sf {
class RenderTarget;
class Texture;
} // namespace sf

namespace Engine::Sfml {

/// Draws draw lists in pixel coordinates straight onto a target (a render texture or the
/// window), alpha blended, each batch with its texture and clip, then the light added. Edges are
/// smoothed by the list's own feathering, not by multisampling, so drawing costs one pass over
/// the pixels the shapes cover. CPU textures (glyph atlases) are uploaded when their version
/// changes. Main thread only, with the device's GL context.
class ListPainter {
public:
    /// Finds the texture of a device image (a picture that is a render texture), or null.
    using ImageTextures = std::function<const sf::Texture*(DeviceImageId)>;

    explicit ListPainter(ImageTextures images);
    ~ListPainter();
    ListPainter(const ListPainter&) = delete;
    ListPainter& operator=(const ListPainter&) = delete;

    /// `space` is the size in pixels that the list's coordinates span; the list is stretched
    /// from it to the target (clips too). The caller calls `display()` on a render texture.
    void Draw(sf::RenderTarget& target, const DrawList& list, glm::uvec2 space);
    /// Only the batches `first` .. `end` − 1 of `list`, as `Draw` draws them, and the light only
    /// when `light` is set.
    void Draw(sf::RenderTarget& target, const DrawList& list, glm::uvec2 space, std::size_t first,
              std::size_t end, bool light);
    /// The same, into a target that holds only the part at `origin` (in pixels) of a picture of
    /// `whole` pixels, which the list's `space` is stretched over.
    void Draw(sf::RenderTarget& target, const DrawList& list, glm::uvec2 space, std::size_t first,
              std::size_t end, bool light, glm::uvec2 whole, glm::ivec2 origin);

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

} // namespace Engine::Sfml
