/*
 * A rectangular collider that supplies its four scaled corners to Collider. Loading and SetSize
 * both keep the two sides above 0, and SetSize marks the fixture for rebuilding.
 */
#include "platform/physics/BoxCollider.hpp"

#include "platform/assets/ComponentRegistry.hpp"
#include "platform/assets/JsonFields.hpp"

#include <stdexcept>

namespace Engine {

void BoxCollider::LoadFields(const JsonFields& fields) {
    Collider::LoadFields(fields);
    fields.Read("Size", _size);
    if (!(_size.x > 0.0f && _size.y > 0.0f)) {
        fields.Fail("Size", "a width and a depth above 0");
    }
}

void BoxCollider::SetSize(glm::vec2 size) {
    // The negated test also refuses NaN, and the old size survives the throw.
    if (!(size.x > 0.0f && size.y > 0.0f)) {
        throw std::invalid_argument("BoxCollider on '" + Name() + "': the size must be above 0");
    }
    _size = size;
    Rebuild();
}

bool BoxCollider::LocalShape(glm::vec2 scale, ColliderShape& out) const {
    // Size (2, 4) at scale (1.5, 1) gives half sides (1.5, 2), so corners run from (-1.5, -2) to
    // (1.5, 2) around the scaled centre.
    glm::vec2 half = 0.5f * _size * scale;
    glm::vec2 c = Center() * scale;
    out.ShapeKind = ColliderShape::Kind::Polygon;
    out.PointCount = 4;
    out.Points[0] = c + glm::vec2(-half.x, -half.y);
    out.Points[1] = c + glm::vec2(half.x, -half.y);
    out.Points[2] = c + glm::vec2(half.x, half.y);
    out.Points[3] = c + glm::vec2(-half.x, half.y);
    // Thinner than the simulation's tolerance the box would be no shape at all.
    return half.x > 0.005f && half.y > 0.005f;
}

REGISTER_COMPONENT(BoxCollider)

} // namespace Engine
