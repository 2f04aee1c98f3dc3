/*
 * Holds an authored polygon outline for a collider and decides whether it is usable. One check,
 * `Problem`, guards the authored fields, the points set at run time and the final scaled shape, so
 * the three agree on what counts as an outline. Its result is a phrase that completes "the points
 * must be …", or null when the outline is fine.
 */
#include "platform/physics/PolygonCollider.hpp"

#include "platform/assets/ComponentRegistry.hpp"
#include "platform/assets/JsonFields.hpp"

#include <cmath>
#include <stdexcept>

namespace Engine {
namespace {

/// Smallest area (m²) and side (m) the simulation can still treat as a shape.
constexpr float MIN_AREA = 1e-4f;
constexpr float MIN_SIDE = 0.01f;

float Cross(glm::vec2 a, glm::vec2 b) {
    return a.x * b.y - a.y * b.x;
}

} // namespace

const char* PolygonCollider::Problem(const std::vector<glm::vec2>& points) {
    size_t n = points.size();
    if (n < 3 || n > static_cast<size_t>(ColliderShape::MAX_POINTS)) {
        return "3 to 8 points";
    }
    float area = 0.0f;
    int turns = 0;
    for (size_t i = 0; i < n; ++i) {
        glm::vec2 a = points[i];
        glm::vec2 b = points[(i + 1) % n];
        glm::vec2 c = points[(i + 2) % n];
        if (glm::length(b - a) < MIN_SIDE) {
            return "points that are apart (two coincide)";
        }
        // Shoelace sum, twice the signed area: the default unit square adds 0.5 per edge, 2 in
        // all, so 1 m². Clockwise outlines sum negative, hence the `abs` below.
        area += Cross(a, b);
        float turn = Cross(b - a, c - b);
        // Every corner turns the same way in a convex outline; straight corners are allowed.
        if (turn > 1e-7f) {
            turns |= 1;
        } else if (turn < -1e-7f) {
            turns |= 2;
        }
    }
    // Bit 1 marks a left turn and bit 2 a right turn, so 3 means the outline bends both ways.
    if (turns == 3) {
        return "a convex outline";
    }
    if (std::abs(area) * 0.5f < MIN_AREA) {
        return "an outline with an area (the points lie on a line)";
    }
    return nullptr;
}

void PolygonCollider::LoadFields(const JsonFields& fields) {
    Collider::LoadFields(fields);
    fields.Read("Points", _points);
    if (const char* problem = Problem(_points)) {
        fields.Fail("Points", problem);
    }
}

void PolygonCollider::SetPoints(std::vector<glm::vec2> points) {
    // Checked before the assignment, so a throw leaves the old outline in place.
    if (const char* problem = Problem(points)) {
        throw std::invalid_argument("PolygonCollider on '" + Name() + "': the points must be " + problem);
    }
    _points = std::move(points);
    Rebuild();
}

bool PolygonCollider::LocalShape(glm::vec2 scale, ColliderShape& out) const {
    out.ShapeKind = ColliderShape::Kind::Polygon;
    out.PointCount = static_cast<int>(_points.size());
    std::vector<glm::vec2> scaled(_points.size());
    for (size_t i = 0; i < _points.size(); ++i) {
        scaled[i] = (_points[i] + Center()) * scale;
        out.Points[i] = scaled[i];
    }
    // Checked again after scaling, since a small or zero scale can collapse a good outline; `out`
    // is already filled when this returns false.
    return Problem(scaled) == nullptr;
}

REGISTER_COMPONENT(PolygonCollider)

} // namespace Engine
