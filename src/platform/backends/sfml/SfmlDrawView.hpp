#pragma once

// For the backend's own .cpp files only: the SFML view behind a ViewPose.

#include "platform/backends/sfml/SfmlDraw.hpp"

#include <SFML/Graphics/Color.hpp>
#include <glm/vec2.hpp>

#include <cstddef>
#include <optional>
#include <vector>

namespace sf {
class RenderTarget;
class Vertex;
class RenderTexture;
class View;
} // namespace sf

namespace Engine::Sfml {

/// The SFML view that shows `pose` in a picture of `size` pixels, in the picture plane (x, −z).
sf::View MakeView(const ViewPose& pose, glm::ivec2 size);

/// `DrawCanvas` onto an SFML render texture of the backend's own.
void DrawCanvas(sf::RenderTexture& target, const DrawList& canvas, const ViewPose& pose);
/// The same onto any SFML target (the window), leaving it to whoever shows it to finish it
/// (`display()`); with `clearFirst`, the target cleared to it first (left out when the canvas's
/// own background covers the whole view anyway).
void DrawCanvasOnto(sf::RenderTarget& target, const DrawList& canvas, const ViewPose& pose,
                    std::optional<sf::Color> clearFirst = std::nullopt);

/// Where the canvas's triangles that show through `view` begin: just after the last opaque quad
/// of one colour that covers the whole view (everything before it is hidden), else 0.
std::size_t CanvasAfterCoveringQuad(const std::vector<DrawVertex>& canvas, const sf::View& view);

/// Draws the world's triangles of `picture` (the picture plane, seen through `view`) from
/// `first` on as if each were drawn in its order: opaque runs with blending off, blended ones
/// with `blended`; triangles beyond the view are not sent and runs that overlap nothing between
/// them are joined, so the pixels are those of drawing every triangle in turn.
void DrawWorldTriangles(sf::RenderTarget& target, const std::vector<sf::Vertex>& picture, std::size_t first,
                        const sf::View& view);

} // namespace Engine::Sfml
