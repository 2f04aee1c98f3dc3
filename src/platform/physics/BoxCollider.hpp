#pragma once

#include "platform/physics/Collider.hpp"

namespace Engine {

/// A rectangle around `Center`: authored `Size` is [width along local x, depth along local z]
/// in metres (default [1, 1]), both above 0.
class BoxCollider final : public Collider {
    BUSBAY_COMPONENT(BoxCollider)
public:
    void LoadFields(const JsonFields& fields) override;

    glm::vec2 Size() const { return _size; }
    /// Both sides above 0, else std::invalid_argument.
    void SetSize(glm::vec2 size);

protected:
    bool LocalShape(glm::vec2 scale, ColliderShape& out) const override;

private:
    glm::vec2 _size{1.0f, 1.0f};
};

} // namespace Engine
