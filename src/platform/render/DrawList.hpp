#pragma once

#include "platform/engine/Color.hpp"
#include "platform/render/IRenderDevice.hpp"

#include <glm/vec2.hpp>

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace Engine {

struct PixelBuffer;

/// An axis-aligned rectangle: top-left corner and size (y downwards in screen pixels).
struct DrawRect {
    float X = 0.0f;
    float Y = 0.0f;
    float Width = 0.0f;
    float Height = 0.0f;

    glm::vec2 Min() const { return {X, Y}; }
    glm::vec2 Max() const { return {X + Width, Y + Height}; }
    glm::vec2 Centre() const { return {X + Width * 0.5f, Y + Height * 0.5f}; }
    bool Contains(glm::vec2 p) const { return p.x >= X && p.y >= Y && p.x < X + Width && p.y < Y + Height; }
    /// The overlap of both (zero size when they do not meet).
    DrawRect Intersect(const DrawRect& other) const;

    friend bool operator==(const DrawRect&, const DrawRect&) = default;
};

/// Pixels made on the CPU that a draw list can texture its triangles with (the glyph atlas of
/// a font). `Version` changes whenever the pixels do, so a device uploads them again only then;
/// `Id` is unique for the run, so a device's cache never mistakes one source for another.
class DrawTextureSource {
public:
    DrawTextureSource();
    virtual ~DrawTextureSource() = default;
    DrawTextureSource(const DrawTextureSource&) = delete;
    DrawTextureSource& operator=(const DrawTextureSource&) = delete;

    uint64_t Id() const { return _id; }
    virtual uint64_t Version() const = 0;
    virtual const PixelBuffer& Pixels() const = 0;

private:
    uint64_t _id;
};

/// One corner of a draw-list triangle: a point, a texture coordinate in texels of the batch's
/// texture (unused without one) and an 8-bit RGBA colour.
struct DrawVertex {
    glm::vec2 Position;
    glm::vec2 Uv;
    std::uint8_t R, G, B, A;

    friend bool operator==(const DrawVertex&, const DrawVertex&) = default;
};

/// What a run of triangles is textured with: nothing (flat colours), CPU pixels, or an image
/// of the render device (a render texture shown as a picture).
struct DrawTexture {
    const DrawTextureSource* Source = nullptr;
    DeviceImageId Image = NO_DEVICE_IMAGE;

    bool Empty() const { return !Source && Image == NO_DEVICE_IMAGE; }
    friend bool operator==(const DrawTexture&, const DrawTexture&) = default;
};

/// A run of consecutive triangles drawn with one texture and one clip rectangle.
struct DrawBatch {
    DrawTexture Texture;
    /// Only pixels inside are drawn; `Clipped` false draws everywhere.
    bool Clipped = false;
    DrawRect Clip;
    /// The batch's vertices: `First` .. `First + Count - 1` of `Vertices()`.
    std::uint32_t First = 0;
    std::uint32_t Count = 0;

    friend bool operator==(const DrawBatch&, const DrawBatch&) = default;
};

/// A frame's worth of triangles for a render device to draw, in the order they were added, in
/// one plane: world metres for the top-down picture, screen pixels (top-left origin, y down) for
/// the interface. Backend-neutral plain memory: the headless device records it, the desktop
/// device draws it (alpha blended, antialiased). Two layers: the picture (batches, each with
/// its texture and clip) and light (added onto the picture after it, for the world's lamps).
/// Convex shapes only; nothing is drawn for degenerate input (fewer than 3 points, widths or
/// radii of 0 or less). Colours are clamped to 0 .. 1. `Clear` keeps the memory, so a steady
/// frame allocates nothing.
class DrawList {
public:
    /// Forgets everything drawn; keeps the memory for the next frame.
    void Clear();

    // Flat shapes -------------------------------------------------------------------------
    void Triangle(glm::vec2 a, glm::vec2 b, glm::vec2 c, Color color);
    /// A convex quadrilateral, corners in order around it.
    void Quad(glm::vec2 a, glm::vec2 b, glm::vec2 c, glm::vec2 d, Color color);
    /// A convex polygon, corners in order around it.
    void Polygon(std::span<const glm::vec2> corners, Color color);
    /// An ellipse around `centre` with half-axes `axisA` and `axisB` (vectors, so it can turn).
    void Ellipse(glm::vec2 centre, glm::vec2 axisA, glm::vec2 axisB, Color color, int segments = 20);
    /// A band of `width` along the points, square ends; `closed` joins the last point to the
    /// first. Corners are mitred (up to four times the width) so outlines stay closed.
    void Polyline(std::span<const glm::vec2> points, float width, Color color, bool closed = false);
    /// Light: a disc of `radius` that is `color` × `intensity` at its centre and fades to nothing
    /// at its rim, added onto the picture.
    void Glow(glm::vec2 centre, float radius, Color color, float intensity, int segments = 24);
    /// Light: a beam from `apex` along the unit `direction`, `length` long and spreading by
    /// `halfAngle` radians to each side, `color` × `intensity` at its apex and fading to nothing
    /// at its far edge, added onto the picture (a head lamp's beam on the ground).
    void LightFan(glm::vec2 apex, glm::vec2 direction, float length, float halfAngle, Color color,
                  float intensity, int segments = 6);

    // Interface shapes (screen pixels) -----------------------------------------------------
    /// A rectangle with corners rounded by `radius` (clamped to half the shorter side).
    void RoundedRect(const DrawRect& rect, float radius, Color color);
    /// The band of `width` just inside the rounded rectangle's edge.
    void RoundedOutline(const DrawRect& rect, float radius, float width, Color color);
    /// A soft shadow: the rounded rectangle in `color`, fading to nothing over `blur` around it.
    void SoftShadow(const DrawRect& rect, float radius, float blur, Color color);
    /// A convex polygon fanned from `centre`, cut to the part swept clockwise from straight up
    /// through `share` (0 .. 1) of a full turn: a radial fill.
    void RadialFill(std::span<const glm::vec2> outline, glm::vec2 centre, float share, Color color);
    /// A textured rectangle: `uv` is the texel rectangle of `texture` shown over `rect`, tinted
    /// by `color`. An empty texture draws a flat rectangle.
    void TexturedRect(const DrawRect& rect, const DrawRect& uv, DrawTexture texture, Color color);

    /// The rounded rectangle's outline, clockwise from its top-left corner, into `out` (cleared
    /// first), with `segments` points per corner.
    static void RoundedOutlinePoints(const DrawRect& rect, float radius, std::vector<glm::vec2>& out,
                                     int segments = 0);

    /// Interface shapes drawn from now on get edges that fade out over `width` (in the list's
    /// units: a pixel, for the screen) instead of stopping at a hard step, so they look smooth
    /// without multisampling: rounded rectangles and their outlines, and a radial fill's rim.
    /// The fade is centred on the edge, so a shape keeps its size. 0 (the default) turns it off;
    /// the world's picture, in metres, leaves it off. `Clear` keeps it.
    void SetFeather(float width) { _feather = width > 0.0f ? width : 0.0f; }
    float Feather() const { return _feather; }

    /// What follows is only drawn inside `clip`, until `SetNoClip`.
    void SetClip(const DrawRect& clip);
    void SetNoClip();

    const std::vector<DrawVertex>& Vertices() const { return _vertices; }
    /// Turns the picture's vertices from `first` on (those drawn since `Vertices().size()` was
    /// `first`) by `radians` about `centre`; positive turns clockwise on a y-down screen.
    void RotateFrom(std::size_t first, glm::vec2 centre, float radians);
    const std::vector<DrawBatch>& Batches() const { return _batches; }
    const std::vector<DrawVertex>& LightVertices() const { return _light; }
    std::size_t TriangleCount() const { return (_vertices.size() + _light.size()) / 3; }
    /// Draws exactly what `other` draws (same triangles, textures, clips and light).
    bool SameAs(const DrawList& other) const {
        return _vertices == other._vertices && _batches == other._batches && _light == other._light;
    }
    /// Becomes a copy of what `other` draws, keeping this list's memory where it suffices.
    void CopyFrom(const DrawList& other) {
        _vertices.assign(other._vertices.begin(), other._vertices.end());
        _batches.assign(other._batches.begin(), other._batches.end());
        _light.assign(other._light.begin(), other._light.end());
    }
    /// The same, without `other`'s first `firstVertex` vertices (whole triangles): its batches
    /// from there on, the first one cut where the list now begins; the light all of it.
    void CopyFrom(const DrawList& other, std::size_t firstVertex);

private:
    void Begin(DrawTexture texture);
    void Push(glm::vec2 a, glm::vec2 b, glm::vec2 c, Color color);
    void PushVertex(glm::vec2 position, glm::vec2 uv, Color color);
    void PushVertex(glm::vec2 position, glm::vec2 uv, std::uint8_t r, std::uint8_t g, std::uint8_t b,
                    std::uint8_t a);
    /// The closed convex loop `points` filled, its edge faded over the feather.
    void FeatheredFill(std::span<const glm::vec2> points, Color color);
    /// A quad strip between two rows of points of equal length, `inner` at full colour and
    /// `outer` clear (or both full: `fade` false); `closed` joins the last points to the first.
    void Strip(std::span<const glm::vec2> inner, std::span<const glm::vec2> outer, Color color, bool fade,
               bool closed = true);

    std::vector<DrawVertex> _vertices;
    std::vector<DrawBatch> _batches;
    std::vector<DrawVertex> _light;
    bool _clipped = false;
    DrawRect _clip;
    float _feather = 0.0f;
    // Scratch for outlines, kept between frames.
    std::vector<glm::vec2> _outline;
    std::vector<glm::vec2> _outer;
    std::vector<glm::vec2> _offsets;
    std::vector<glm::vec2> _extend;
    std::vector<glm::vec2> _normals;
    std::vector<glm::vec2> _a;
    std::vector<glm::vec2> _b;
};

/// A device image's channel value for a 0..1 colour channel (clamped, rounded).
std::uint8_t ColorChannel(float value);

} // namespace Engine
