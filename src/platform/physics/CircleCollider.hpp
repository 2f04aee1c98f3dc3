#pragma once

#include "platform/physics/Collider.hpp"

namespace Engine {

/// A disc around `Center`: authored `Radius` in metres (default 0.5), above 0. Scaled by the
/// larger of the object's x and z scale.
class CircleCollider final : public Collider {
    BUSBAY_COMPONENT(CircleCollider)
public:
    void LoadFields(const JsonFields& fields) override;

    float Radius() const { return _radius; }
    /// Above 0, else std::invalid_argument.
    void SetRadius(float radius);

protected:
    bool LocalShape(glm::vec2 scale, ColliderShape& out) const override;

private:
    float _radius = 0.5f;
};

} // namespace Engine
