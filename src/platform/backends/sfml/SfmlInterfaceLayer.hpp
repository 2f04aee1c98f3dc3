#pragma once

// For the backend's own .cpp files only: the interface kept drawn between frames.

#include "platform/render/DrawList.hpp"

#include <glm/vec2.hpp>

#include <cstdint>
#include <memory>

namespace sf {
class RenderTarget;
} // namespace sf

namespace Engine::Sfml {

class ListPainter;

/// The interface as it was last laid over the window, kept drawn in layers so that a frame in
/// which only the world moves under it (the menu over its demo) lays it over the world with one
/// blend instead of drawing every panel, shadow and glyph again.
///
/// Each layer holds a run of the interface's batches drawn over a transparent picture the
/// window's size, with premultiplied alpha, and is laid only over the tiles its triangles
/// touch: a tile of one colour all over (most of a translucent shade, a panel's inside) as that
/// colour, without sampling the picture, which a software renderer does far more slowly than it
/// fills a colour; the other tiles from the picture's pixels. A batch that shows a device image (a second
/// view of the world) is drawn as it is each time, between the layers, since its picture changes without the
/// interface changing. The layers are drawn again when the interface's triangles, the pixels of a texture
/// they sample (a glyph atlas that grew) or the target's size change; while the interface changes from frame
/// to frame it is drawn straight, so a hover or a press shows in the frame it happens and a moving interface
/// costs no more than before. The picture is the one drawn straight, but for rounding of a level in
/// translucent pixels. Main thread only, with the device's GL context.
class InterfaceLayer {
public:
    InterfaceLayer();
    ~InterfaceLayer();
    InterfaceLayer(const InterfaceLayer&) = delete;
    InterfaceLayer& operator=(const InterfaceLayer&) = delete;

    /// Notes the interface of a new frame: `list` is what will be laid over the window from now
    /// on; `sameTriangles` says whether its triangles and batches are those of the last one
    /// offered (the pixels of its textures are compared here).
    void Offer(const DrawList& list, bool sameTriangles);
    /// Lays the last interface offered, `list`, over `target`, whose pixels span `space` in the
    /// list's coordinates: from the kept layers when it was offered unchanged at least twice in
    /// a row, else straight through `painter`.
    void DrawOver(sf::RenderTarget& target, ListPainter& painter, const DrawList& list, glm::uvec2 space);
    /// Forgets the kept layers and their memory; the next stable interface draws them again.
    void Release();
    /// How many times the layers were drawn since the start.
    uint64_t Builds() const;

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

} // namespace Engine::Sfml
