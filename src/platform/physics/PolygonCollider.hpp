#pragma once

#include "platform/physics/Collider.hpp"

#include <vector>

namespace Engine {

/// A convex polygon: authored `Points`, 3 to 8 [x, z] points in the object's local plane
/// (metres, offset by `Center`), in either winding, with a real area. Default: a unit square.
class PolygonCollider final : public Collider {
    BUSBAY_COMPONENT(PolygonCollider)
public:
    void LoadFields(const JsonFields& fields) override;

    const std::vector<glm::vec2>& Points() const { return _points; }
    /// A convex outline of 3 to 8 points with a real area, else std::invalid_argument.
    void SetPoints(std::vector<glm::vec2> points);

    /// Why `points` is no usable outline, or null when it is one.
    static const char* Problem(const std::vector<glm::vec2>& points);

protected:
    bool LocalShape(glm::vec2 scale, ColliderShape& out) const override;

private:
    std::vector<glm::vec2> _points{{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
};

} // namespace Engine
