#pragma once

#include "platform/engine/Behaviour.hpp"

#include <array>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

class b2Body;
class b2Fixture;

namespace Engine {

class PhysicsWorld;
class Rigidbody;

/// A collider's outline in its object's own ground plane (local x, z), with the object's world
/// scale and the collider's `Center` already applied: a circle, or a convex polygon of 3 to 8
/// points.
struct ColliderShape {
    static constexpr int MAX_POINTS = 8;
    enum class Kind { Circle, Polygon };

    Kind ShapeKind = Kind::Polygon;
    glm::vec2 Center{0.0f};
    float Radius = 0.0f;
    std::array<glm::vec2, MAX_POINTS> Points{};
    int PointCount = 0;
};

/// A shape on the ground plane. Solid colliders collide; triggers only report overlaps.
///
/// Authored fields (every kind): `IsTrigger` (default false), `Friction` (default 0.4),
/// `Restitution` (default 0), `Density` (kg/m², default 1; shapes the centre of mass and the
/// inertia of its body, whose mass is authored on the Rigidbody), `Center` ([x, z] offset in
/// the object's local plane, default [0, 0]).
///
/// The collider belongs to its `AttachedRigidbody()`: the Rigidbody on its own object or on the
/// nearest ancestor that has one. It becomes a shape of that body, placed by its object's pose
/// relative to the body's object; a collider with no rigid body anywhere above it is fixed in
/// place on a static body of its own, which follows its transform when game code moves it.
/// It is in the simulation from the first step after it becomes active and enabled until it is
/// disabled, deactivated or destroyed; a collider whose rigid body is disabled is out too.
/// Contacts are reported per collider and need a dynamic body on one side (see PhysicsWorld).
///
/// Sizes scale with the object's world scale (x and z) when the shape is built. A shape is
/// built again after a setter here changes it or after `Rebuild()`; rebuilding ends its current
/// contacts and begins them again.
class Collider : public Behaviour {
public:
    /// For references to "any collider" in authored fields.
    static constexpr const char* TYPE_NAME = "Collider";

    ~Collider() override;
    void LoadFields(const JsonFields& fields) override;

    bool IsTrigger() const { return _isTrigger; }
    void SetIsTrigger(bool trigger);
    float Friction() const { return _friction; }
    void SetFriction(float friction);
    float Restitution() const { return _restitution; }
    void SetRestitution(float restitution);
    float Density() const { return _density; }
    void SetDensity(float density);
    glm::vec2 Center() const { return _center; }
    void SetCenter(glm::vec2 center);

    /// The Rigidbody on this object or the nearest ancestor, or null when there is none.
    Rigidbody* AttachedRigidbody() const;
    /// Whether the collider is a shape in the simulation now.
    bool IsInSimulation() const { return _fixture != nullptr; }
    /// The outline where the collider stands now, in world ground-plane coordinates (x, z): its
    /// local outline at its object's world scale, turned and placed by its object's transform.
    /// False when the outline degenerates. For tools that reason about the lot's geometry.
    bool WorldShape(ColliderShape& out) const;
    /// Builds the shape again at the next step: after changing the object's scale, or its pose
    /// relative to its rigid body.
    void Rebuild();

protected:
    Collider() = default;

    /// The outline for an object of world scale `scale` (x, z; never negative), `Center`
    /// included. False when the outline degenerates (a scale of 0, a collapsed polygon).
    virtual bool LocalShape(glm::vec2 scale, ColliderShape& out) const = 0;

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class PhysicsWorld;
    friend class Rigidbody;

    /// Makes the fixture on the body it belongs to now (or on a static body of its own).
    void Build();
    /// Removes the fixture (and the own static body).
    void Release();
    /// Whether the body it belongs to changed since the fixture was built.
    bool AttachmentChanged() const;
    void SyncOwnBodyFromTransform();
    void MarkDirty();

    bool _isTrigger = false;
    float _friction = 0.4f;
    float _restitution = 0.0f;
    float _density = 1.0f;
    glm::vec2 _center{0.0f};

    PhysicsWorld* _physics = nullptr;
    b2Fixture* _fixture = nullptr;
    /// The static body of a collider without a rigid body; owned, destroyed in Release.
    b2Body* _ownBody = nullptr;
    /// The rigid body whose body carries the fixture, or null.
    Rigidbody* _attachedTo = nullptr;
    bool _dirty = true;
    bool _reportedDegenerate = false;
    glm::vec3 _syncedPosition{0.0f};
    glm::quat _syncedRotation{1.0f, 0.0f, 0.0f, 0.0f};
};

} // namespace Engine
