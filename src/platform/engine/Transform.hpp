#pragma once

#include "platform/engine/Component.hpp"

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

namespace Engine {

enum class Space { Self, World };

/// Position, rotation and scale of a game object relative to its parent. World space is y-up,
/// +z forward, +x right; lengths in metres, angles in degrees where Euler angles are used
/// (applied z, then x, then y). Every object has exactly one, created with it.
class Transform final : public Component {
    BUSBAY_COMPONENT(Transform)
public:
    void LoadFields(const JsonFields& fields) override;

    glm::vec3 LocalPosition() const { return _localPosition; }
    void SetLocalPosition(glm::vec3 position) {
        _localPosition = position;
        Moved();
    }
    glm::quat LocalRotation() const { return _localRotation; }
    void SetLocalRotation(glm::quat rotation) {
        _localRotation = glm::normalize(rotation);
        Moved();
    }
    glm::vec3 LocalScale() const { return _localScale; }
    void SetLocalScale(glm::vec3 scale) {
        _localScale = scale;
        Moved();
    }
    glm::vec3 LocalEulerAngles() const;
    void SetLocalEulerAngles(glm::vec3 degrees);

    glm::vec3 Position() const;
    void SetPosition(glm::vec3 position);
    glm::quat Rotation() const;
    void SetRotation(glm::quat rotation);
    glm::vec3 EulerAngles() const;
    void SetEulerAngles(glm::vec3 degrees);
    /// The world scale as far as it can be told apart from rotation.
    glm::vec3 LossyScale() const;

    /// The object's +z axis in world space (unit length).
    glm::vec3 Forward() const;
    glm::vec3 Right() const;
    glm::vec3 Up() const;

    glm::mat4 LocalToWorldMatrix() const;
    glm::mat4 WorldToLocalMatrix() const;
    /// A local point to world space, scale included.
    glm::vec3 TransformPoint(glm::vec3 point) const;
    /// A world point to local space, scale included.
    glm::vec3 InverseTransformPoint(glm::vec3 point) const;
    glm::vec3 TransformDirection(glm::vec3 direction) const;
    glm::vec3 InverseTransformDirection(glm::vec3 direction) const;

    /// Turns the object so its forward axis points at `target`, keeping `worldUp` up as far as
    /// possible. Nothing happens when the target is the object's own position.
    void LookAt(glm::vec3 target, glm::vec3 worldUp = {0.0f, 1.0f, 0.0f});
    /// Rotates by Euler angles in degrees, about the object's own axes or the world's.
    void Rotate(glm::vec3 eulerDegrees, Space relativeTo = Space::Self);

    // Hierarchy (the objects themselves own their children).
    Transform* Parent() const;
    /// Moves the object under `parent` (null: to the scene's roots), keeping its world pose
    /// when `worldPositionStays`.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    int ChildCount() const;
    Transform& GetChild(int index) const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();
    /// The descendant at a '/'-separated path of names, or null.
    Transform* Find(std::string_view path) const;

private:
    /// This transform changed: its kept world pose and those of its descendants are out of
    /// date; every other transform keeps its own. The world matrix and rotation are kept until
    /// then (or until the world's hierarchy changes, which moves the world's epoch), so reading
    /// a deep object's pose again does not walk its parents again.
    void Moved() const;
    /// A transform above this one moved: its poses, and those below it, are out of date.
    void PoseAboveMoved(uint64_t epoch) const;
    /// The world's hierarchy epoch: a kept pose made under another one is out of date.
    uint64_t Epoch() const;

    glm::vec3 _localPosition{0.0f};
    glm::quat _localRotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 _localScale{1.0f};
    mutable glm::mat4 _worldMatrix{1.0f};
    mutable glm::quat _worldRotation{1.0f, 0.0f, 0.0f, 0.0f};
    mutable uint64_t _matrixFor = 0;
    mutable uint64_t _rotationFor = 0;
};

/// Quaternion from Euler angles in degrees (z, then x, then y).
glm::quat EulerToQuat(glm::vec3 degrees);
/// Euler angles in degrees (each in 0..360) of a rotation.
glm::vec3 QuatToEuler(glm::quat rotation);

} // namespace Engine
