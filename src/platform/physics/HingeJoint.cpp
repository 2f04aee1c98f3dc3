/*
 * Ties two rigid bodies together with a Box2D revolute joint that has angle limits and an optional
 * motor. Enabling only enters the hinge in the physics world's list; the world's step calls Build
 * for each listed hinge that has no joint. Setters for the body or anchors drop the joint so that
 * the next step makes it anew, while limit and motor changes go straight to a live joint. Fields
 * hold degrees, with signs opposite to the simulation's radians, so values are converted and
 * negated on the way in and out.
 */
#include "platform/physics/HingeJoint.hpp"

#include "platform/assets/ComponentRegistry.hpp"
#include "platform/assets/JsonFields.hpp"
#include "platform/assets/LoadContext.hpp"
#include "platform/engine/GameObject.hpp"
#include "platform/physics/PhysicsWorld.hpp"
#include "platform/physics/PlanePose.hpp"
#include "platform/physics/Rigidbody.hpp"

#include "platform/engine/MathHelpers.hpp"

#include <box2d/box2d.h>

#include <cmath>
#include <stdexcept>

namespace Engine {
namespace {

constexpr float DEGREES = 57.29577951308232f;

} // namespace

HingeJoint::~HingeJoint() {
    // Drop needs `_physics` to destroy the joint and Leave clears it, so Drop comes first. After
    // OnDisable has run, both steps find nothing to do.
    Drop();
    if (_physics) {
        _physics->Leave(*this);
    }
}

void HingeJoint::LoadFields(const JsonFields& fields) {
    fields.Require("ConnectedBody", _connected);
    fields.Read("Anchor", _anchor);
    fields.Read("ConnectedAnchor", _connectedAnchor);
    fields.Read("MaxAngle", _maxAngle);
    // Written as a negated range so that NaN fails too.
    if (!(_maxAngle > 0.0f && _maxAngle < 180.0f)) {
        fields.Fail("MaxAngle", "an angle above 0 and below 180 degrees");
    }
    CheckAfterLoad(fields, [this, fields] {
        if (!GetGameObject().GetComponent<Rigidbody>()) {
            fields.Fail("a Rigidbody on " + GetGameObject().Path() + ", the body the hinge turns");
        }
        if (_connected.Get() == GetGameObject().GetComponent<Rigidbody>()) {
            fields.Fail("ConnectedBody", "another object's rigid body than the hinge's own");
        }
    });
}

void HingeJoint::SetConnectedBody(Rigidbody* body) {
    // Build returns early while a joint exists, so without this the hinge would stay on the old
    // body.
    Drop();
    _connected = Ref<Rigidbody>(body);
}

void HingeJoint::SetAnchors(glm::vec2 own, glm::vec2 connected) {
    Drop();
    _anchor = own;
    _connectedAnchor = connected;
}

void HingeJoint::SetMaxAngle(float degrees) {
    if (!(degrees > 0.0f && degrees < 180.0f)) {
        throw std::invalid_argument("HingeJoint on '" + Name() +
                                    "': the angle must be above 0 and below 180");
    }
    _maxAngle = degrees;
    if (_joint) {
        // The limits are symmetric, so the reversed sense of the angle needs no swap here.
        _joint->SetLimits(-degrees / DEGREES, degrees / DEGREES);
    }
}

void HingeJoint::SetMotor(float degreesPerSecond, float maxTorque) {
    _motorSpeed = degreesPerSecond;
    _motorTorque = maxTorque > 0.0f ? maxTorque : 0.0f;
    if (_joint) {
        // The simulation's angle runs the other way round (see Angle).
        _joint->SetMotorSpeed(-degreesPerSecond / DEGREES);
        _joint->SetMaxMotorTorque(_motorTorque);
        _joint->EnableMotor(_motorTorque > 0.0f);
    }
}

Rigidbody* HingeJoint::OwnBody() const {
    return GetGameObject().GetComponent<Rigidbody>();
}

float HingeJoint::Angle() const {
    if (_joint) {
        // The simulation measures the connected body's angle less this one's, and its angles
        // turn against yaw: the two signs cancel into minus.
        return WrapDegrees(-_joint->GetJointAngle() * DEGREES);
    }
    Rigidbody* connected = _connected.Get();
    if (!connected) {
        return 0.0f;
    }
    // Wrapping matters across the half turn: yaws of 170 and -170 differ by 340, which becomes
    // -20.
    return WrapDegrees((YawOf(GetTransform().Rotation()) - YawOf(connected->GetTransform().Rotation())) *
                       DEGREES);
}

float HingeJoint::AngleSpeed() const {
    return _joint ? -_joint->GetJointSpeed() * DEGREES : 0.0f;
}

void HingeJoint::OnEnable() {
    if (PhysicsWorld* physics = PhysicsWorld::Current()) {
        physics->Join(*this);
    }
}

void HingeJoint::OnDisable() {
    Drop();
    if (_physics) {
        _physics->Leave(*this);
    }
}

void HingeJoint::Build(PhysicsWorld& physics) {
    if (_joint) {
        return;
    }
    Rigidbody* own = OwnBody();
    Rigidbody* connected = _connected.Get();
    // Not an error: the joint stays null and the next step tries again, until both bodies are
    // simulated.
    if (!own || !connected || own == connected || !own->_body || !connected->_body) {
        return;
    }
    b2RevoluteJointDef def;
    // A is the body ahead, B this one: the angle is B's less A's in the simulation's sense.
    def.bodyA = connected->_body;
    def.bodyB = own->_body;
    def.localAnchorA.Set(_connectedAnchor.x, _connectedAnchor.y);
    def.localAnchorB.Set(_anchor.x, _anchor.y);
    // Zero rather than the bodies' present difference, so a hinge remade while bent by 30 degrees
    // still reads 30 and keeps its limits centred on straight.
    def.referenceAngle = 0.0f;
    def.enableLimit = true;
    def.lowerAngle = -_maxAngle / DEGREES;
    def.upperAngle = _maxAngle / DEGREES;
    def.enableMotor = _motorTorque > 0.0f;
    // Speeds set before the joint existed take effect here: 90 degrees per second becomes about
    // -1.57 rad/s.
    def.motorSpeed = -_motorSpeed / DEGREES;
    def.maxMotorTorque = _motorTorque;
    def.collideConnected = false;
    _joint = static_cast<b2RevoluteJoint*>(physics.Simulation().CreateJoint(&def));
}

void HingeJoint::Drop() {
    if (_joint && _physics) {
        _physics->Simulation().DestroyJoint(_joint);
    }
    _joint = nullptr;
}

REGISTER_COMPONENT(HingeJoint)

} // namespace Engine
