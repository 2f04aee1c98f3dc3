#pragma once

#include "platform/engine/Behaviour.hpp"
#include "platform/engine/Object.hpp"

#include <glm/vec2.hpp>

class b2RevoluteJoint;

namespace Engine {

class PhysicsWorld;
class Rigidbody;

/// A hinge about world y between the rigid body of its own object and a connected one ahead of
/// it (a trailer and what pulls it, the two halves of an articulated bus). The two bodies do not
/// collide with each other.
///
/// Authored fields: `ConnectedBody` — the object of the other rigid body (a path; required);
/// `Anchor` and `ConnectedAnchor` — the hinge point [x, z] in the local frames of this object
/// and of the connected one (metres); `MaxAngle` — how far, in degrees either way, this body may
/// turn against the connected one (above 0, below 180; default 45). The angle is 0 when the two
/// objects point the same way.
///
/// The hinge exists in the simulation while both bodies do; it is made again (at the bodies'
/// poses of that moment, keeping its anchors and limits) whenever one of them is made again.
/// A motor can drive the angle at a speed with a torque of at most a given size.
class HingeJoint final : public Behaviour {
    BUSBAY_COMPONENT(HingeJoint)
public:
    ~HingeJoint() override;
    void LoadFields(const JsonFields& fields) override;

    Rigidbody* ConnectedBody() const { return _connected.Get(); }
    void SetConnectedBody(Rigidbody* body);
    glm::vec2 Anchor() const { return _anchor; }
    glm::vec2 ConnectedAnchor() const { return _connectedAnchor; }
    void SetAnchors(glm::vec2 own, glm::vec2 connected);
    float MaxAngle() const { return _maxAngle; }
    /// Degrees; above 0 and below 180, else std::invalid_argument.
    void SetMaxAngle(float degrees);

    /// Whether the hinge is in the simulation now.
    bool IsSimulated() const { return _joint != nullptr; }
    /// This body's yaw less the connected body's, degrees in (−180, 180]: positive when this body
    /// is turned to the right of the one ahead. From the bodies (or, out of the simulation, the
    /// transforms).
    float Angle() const;
    /// How fast that angle changes, degrees per second (0 out of the simulation).
    float AngleSpeed() const;

    /// Drives the angle at `degreesPerSecond` with at most `maxTorque` N·m; a torque of 0 (or
    /// less) turns the motor off. Kept when the hinge is made again.
    void SetMotor(float degreesPerSecond, float maxTorque);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class PhysicsWorld;
    friend class Rigidbody;

    /// Makes the hinge when it has none and both bodies are simulated.
    void Build(PhysicsWorld& physics);
    void Drop();
    Rigidbody* OwnBody() const;

    Ref<Rigidbody> _connected;
    glm::vec2 _anchor{0.0f};
    glm::vec2 _connectedAnchor{0.0f};
    float _maxAngle = 45.0f;
    float _motorSpeed = 0.0f;
    float _motorTorque = 0.0f;

    PhysicsWorld* _physics = nullptr;
    b2RevoluteJoint* _joint = nullptr;
};

} // namespace Engine
