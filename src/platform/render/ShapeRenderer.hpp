#pragma once

#include "platform/render/Renderer.hpp"

#include <glm/vec2.hpp>
#include <vector>

namespace Engine {

enum class ShapeKind { Box, Circle, Polygon, Line, Arrow };

/// What a shape stands for in the level, so the drawing can show more than its outline. Each
/// kind but Plain is drawn from one shape: Cone from a circle, Guide from an arrow, the others
/// from a box.
enum class ShapeVisual {
    /// The shape as it is described.
    Plain,
    /// Asphalt with painted edge lines.
    Ground,
    /// A parking bay's painted lines, showing the state of the ParkingPlace on its parent.
    Bay,
    /// A concrete barrier in segments.
    Wall,
    /// A parked car, nose towards local +z.
    Car,
    /// A traffic cone seen from above.
    Cone,
    /// A gate's boom, hinged at its −x end, lifting with the Animator on its parent (the gate).
    GateBar,
    /// The bus, with the wheels, lamps and brake lights of the VehicleBody on its object.
    Bus,
    /// A guidance arrow with a pale rim that stands out from the tarmac.
    Guide,
    /// A square concrete pillar holding up a depot's roof.
    Pillar,
};

/// A flat shape in the ground plane of its object, seen from above: a plain description that
/// the drawing backend turns into pixels. Local coordinates are (x, z) of the object's
/// transform, in metres; the object's position, heading and scale place the shape in the world.
///
/// Authored fields (besides the Renderer's): "shape" — "box", "circle", "polygon", "line" or
/// "arrow" (default "box"); "size" — [x, z] in metres, default [1, 1]; "points" — [[x, z], ...]
/// for polygons (at least 3) and lines (at least 2); "lineWidth" — metres, default 0.1;
/// "color" — the material's "_Color" (default white); "visual" — "plain", "ground", "bay",
/// "wall", "car", "cone", "gateBar", "bus", "guide" or "pillar" (default "plain"; see ShapeVisual for the
/// shape each needs).
class ShapeRenderer final : public Renderer {
    BUSBAY_COMPONENT(ShapeRenderer)
public:
    ShapeRenderer();

    void LoadFields(const JsonFields& fields) override;

    ShapeKind Kind() const { return _kind; }
    void SetKind(ShapeKind kind) { _kind = kind; }

    ShapeVisual Visual() const { return _visual; }
    void SetVisual(ShapeVisual visual) { _visual = visual; }

    /// Box: width (x) × depth (z), centred. Circle: an ellipse of these diameters. Arrow: width
    /// × length, centred, pointing along local +z. Unused by polygons and lines.
    glm::vec2 Size() const { return _size; }
    void SetSize(glm::vec2 size) { _size = size; }

    /// Polygon corners or line points, local (x, z) in metres, in drawing order.
    const std::vector<glm::vec2>& Points() const { return _points; }
    void SetPoints(std::vector<glm::vec2> points) { _points = std::move(points); }

    /// Width of a line, in metres.
    float LineWidth() const { return _lineWidth; }
    void SetLineWidth(float width) { _lineWidth = width; }

    /// The colour the shape is filled with: the material's "_Emission" when it has one, else
    /// its "_Color".
    Color FillColor() const;

private:
    ShapeKind _kind = ShapeKind::Box;
    ShapeVisual _visual = ShapeVisual::Plain;
    glm::vec2 _size{1.0f, 1.0f};
    std::vector<glm::vec2> _points;
    float _lineWidth = 0.1f;
};

} // namespace Engine
