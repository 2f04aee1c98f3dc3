#pragma once

#include "platform/engine/Behaviour.hpp"
#include "platform/engine/Callbacks.hpp"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

class b2Body;

namespace Engine {

class PhysicsWorld;

enum class BodyType {
    /// Moved by forces, contacts and velocity; writes its pose back to the transform.
    Dynamic,
    /// Moved by its velocity or its transform only; pushes dynamic bodies, never pushed.
    Kinematic,
    /// Never moves on its own; follows its transform when game code moves it.
    Static,
};

/// A rigid body on the ground plane for the object it sits on. The colliders on this object and
/// on its descendants (down to a descendant with a rigid body of its own) are its shapes.
///
/// Authored fields: `Type` ("Dynamic", "Kinematic" or "Static"; default Dynamic), `Mass` (kg,
/// default 1: a dynamic body has exactly this mass whatever its colliders' sizes and densities,
/// which only shape its centre of mass and rotational inertia), `LinearDamping` and
/// `AngularDamping` (1/s, default 0), `FixedRotation` (default false).
///
/// The body is made when the component becomes active and enabled, from the object's world
/// position (x, z) and yaw, and is removed (with the fixtures of its colliders) when the
/// component is disabled, its object deactivated, or it is destroyed; a body made again starts
/// at rest. Without a current PhysicsWorld the component is inert: reads give zero and
/// writes are ignored. Vectors are world-space metres (per second); y is ignored on input and
/// 0 on output. Angular values are about world y, positive turning +z towards +x, like yaw.
class Rigidbody final : public Behaviour {
    BUSBAY_COMPONENT(Rigidbody)
public:
    ~Rigidbody() override;
    void LoadFields(const JsonFields& fields) override;

    BodyType Type() const { return _type; }
    void SetType(BodyType type);
    /// Kilograms; must be above 0.
    float Mass() const { return _mass; }
    void SetMass(float kilograms);
    float LinearDamping() const { return _linearDamping; }
    void SetLinearDamping(float perSecond);
    float AngularDamping() const { return _angularDamping; }
    void SetAngularDamping(float perSecond);
    bool FixedRotation() const { return _fixedRotation; }
    void SetFixedRotation(bool fixed);

    /// Whether the body is in a simulation now.
    bool IsSimulated() const { return _body != nullptr; }

    /// The body's origin (the object's position), with the transform's height.
    glm::vec3 Position() const;
    /// The body's heading as a unit world vector (its object's forward axis on the ground).
    glm::vec3 Forward() const;
    glm::vec3 WorldCenterOfMass() const;
    /// Rotational inertia about the centre of mass, kg·m² (0 for non-dynamic bodies).
    float Inertia() const;

    /// The velocity of the centre of mass, m/s.
    glm::vec3 Velocity() const;
    void SetVelocity(glm::vec3 velocity);
    /// rad/s about world y.
    float AngularVelocity() const;
    void SetAngularVelocity(float radiansPerSecond);
    /// The velocity of the body's material at a world point, m/s.
    glm::vec3 PointVelocity(glm::vec3 worldPoint) const;

    /// Newtons at the centre of mass, for the next step only. Wakes the body.
    void AddForce(glm::vec3 force);
    /// Newtons at a world point (adds the torque it makes), for the next step only. Wakes the body.
    void AddForceAtPosition(glm::vec3 force, glm::vec3 worldPoint);
    /// N·m about world y, for the next step only. Wakes the body.
    void AddTorque(float torque);
    /// N·s at the centre of mass, applied at once. Wakes the body.
    void AddImpulse(glm::vec3 impulse);

    /// A body at rest for a while sleeps: it costs nothing and does not move until something
    /// touches it, a force is applied or it is woken.
    bool IsSleeping() const;
    void WakeUp();
    void Sleep();

    /// Teleports body and transform to a world position (x, z; the transform keeps its height),
    /// keeping velocities.
    void MovePosition(glm::vec3 position);
    /// Teleports body and transform to the yaw of `rotation`, keeping velocities.
    void MoveRotation(glm::quat rotation);

    /// Called once per fixed step while the body is simulated, after the body has been synced
    /// to its transform and before the simulation advances, with the step's length in seconds:
    /// the place to apply forces that belong to that step. Listeners run in the order added.
    Callbacks<float> BeforeStep;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class PhysicsWorld;
    friend class Collider;
    friend class HingeJoint;

    void CreateBody(PhysicsWorld& physics);
    void DestroyBody();
    /// Sets the authored mass on the body; its colliders give the centre and the inertia.
    void ApplyMass();
    /// Teleports the body when game code moved the transform since the last sync.
    void SyncFromTransform();
    void WriteBackPose();
    /// Puts a dynamic or kinematic body's transform back on the body when something else (a
    /// parent written back) moved it within the step.
    void KeepOwnPose();
    void RememberTransformPose();

    BodyType _type = BodyType::Dynamic;
    float _mass = 1.0f;
    float _linearDamping = 0.0f;
    float _angularDamping = 0.0f;
    bool _fixedRotation = false;

    PhysicsWorld* _physics = nullptr;
    b2Body* _body = nullptr;
    /// The transform's world pose as of the last sync, to notice moves by game code.
    glm::vec3 _syncedPosition{0.0f};
    glm::quat _syncedRotation{1.0f, 0.0f, 0.0f, 0.0f};
};

} // namespace Engine
