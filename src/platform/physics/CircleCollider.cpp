/*
 * A round collider that supplies a scaled centre and radius to Collider, with the radius kept
 * above 0 by loading and SetRadius.
 */
#include "platform/physics/CircleCollider.hpp"

#include "platform/assets/ComponentRegistry.hpp"
#include "platform/assets/JsonFields.hpp"

#include <algorithm>
#include <stdexcept>

namespace Engine {

void CircleCollider::LoadFields(const JsonFields& fields) {
    Collider::LoadFields(fields);
    fields.Read("Radius", _radius);
    if (!(_radius > 0.0f)) {
        fields.Fail("Radius", "a radius above 0");
    }
}

void CircleCollider::SetRadius(float radius) {
    if (!(radius > 0.0f)) {
        throw std::invalid_argument("CircleCollider on '" + Name() + "': the radius must be above 0");
    }
    _radius = radius;
    Rebuild();
}

bool CircleCollider::LocalShape(glm::vec2 scale, ColliderShape& out) const {
    out.ShapeKind = ColliderShape::Kind::Circle;
    out.Center = Center() * scale;
    // A circle can't stretch into an ellipse, so one factor is used: radius 0.5 at scale (2, 3)
    // becomes 1.5. Results of 0.005 or less are refused.
    out.Radius = _radius * std::max(scale.x, scale.y);
    return out.Radius > 0.005f;
}

REGISTER_COMPONENT(CircleCollider)

} // namespace Engine
