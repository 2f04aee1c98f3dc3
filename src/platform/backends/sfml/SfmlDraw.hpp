#pragma once

#include "platform/engine/Color.hpp"
#include "platform/render/IRenderDevice.hpp"

#include <glm/vec2.hpp>

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace Engine::Sfml {

class SfmlRenderDevice;

/// What the top-down picture is centred on and how it is turned: the ground point at the centre
/// of the screen (world x, z in metres), where the top of the screen points (degrees about the
/// world's up axis, 0 = +z, 90 = +x), and the metres of ground from the bottom of the screen
/// to its top.
struct ViewPose {
    glm::vec2 Focus{0.0f, 0.0f};
    float Heading = 0.0f;
    float ViewHeight = 40.0f;
};

/// Where a ground point (world x, z) lands in a picture of `size` pixels seen through `pose`:
/// pixels from the top-left corner, y downwards. The same mapping the drawing uses.
glm::vec2 WorldToPixel(const ViewPose& pose, glm::ivec2 size, glm::vec2 worldXZ);

/// One corner of a canvas triangle: a ground point (world x, z) and an 8-bit RGBA colour.
struct CanvasVertex {
    glm::vec2 Position;
    std::uint8_t R, G, B, A;
};

/// A frame's worth of flat coloured triangles on the ground plane, in world metres, drawn in
/// the order they were added: the drawing backend sends each layer to the GPU in one batch.
/// Two layers: the picture itself (alpha blended) and light (added onto the picture after it).
/// Convex shapes only; nothing is drawn for degenerate input (fewer than 3 points, widths or
/// radii of 0 or less). Colours are clamped to 0 .. 1. Plain memory: no window needed.
class Canvas {
public:
    /// Forgets everything drawn; keeps the memory for the next frame.
    void Clear();

    void Triangle(glm::vec2 a, glm::vec2 b, glm::vec2 c, Color color);
    /// A convex quadrilateral, corners in order around it.
    void Quad(glm::vec2 a, glm::vec2 b, glm::vec2 c, glm::vec2 d, Color color);
    /// A convex polygon, corners in order around it.
    void Polygon(std::span<const glm::vec2> corners, Color color);
    /// An ellipse around `centre` with half-axes `axisA` and `axisB` (vectors, so it can turn).
    void Ellipse(glm::vec2 centre, glm::vec2 axisA, glm::vec2 axisB, Color color, int segments = 20);
    /// A band of `width` metres along the points, square ends; `closed` joins the last point to
    /// the first. Corners are mitred (up to four times the width) so outlines stay closed.
    void Polyline(std::span<const glm::vec2> points, float width, Color color, bool closed = false);
    /// Light: a disc of `radius` that is `color` × `intensity` at its centre and fades to nothing
    /// at its rim, added onto the picture.
    void Glow(glm::vec2 centre, float radius, Color color, float intensity, int segments = 24);

    const std::vector<CanvasVertex>& PictureVertices() const { return _picture; }
    const std::vector<CanvasVertex>& LightVertices() const { return _light; }
    std::size_t TriangleCount() const { return (_picture.size() + _light.size()) / 3; }

private:
    std::vector<CanvasVertex> _picture;
    std::vector<CanvasVertex> _light;
};

/// Draws the canvas onto an image of the device, over what it holds, as seen through `pose`:
/// the picture triangles blended by alpha, then the light added. Nothing for an unknown image.
void DrawCanvas(SfmlRenderDevice& device, DeviceImageId image, const Canvas& canvas, const ViewPose& pose);

} // namespace Engine::Sfml
