/*
 * Makes a hinged rear section roll, grip and brake behind the vehicle that leads it. Loading
 * checks the authored numbers at once and the body, hinge and lead afterwards; Awake checks those
 * objects again, keeps references and subscribes FixedStep to the body's BeforeStep. A step takes
 * gear, braking and grip from the lead, sets the hinge motor, then adds tyre and rolling forces to
 * the section's own body. The lead is looked up through the hinge on demand, not stored.
 */
#include "platform/vehicle/TrailerAxle.hpp"

#include "platform/assets/ComponentRegistry.hpp"
#include "platform/assets/JsonFields.hpp"
#include "platform/assets/LoadContext.hpp"
#include "platform/engine/GameObject.hpp"
#include "platform/physics/HingeJoint.hpp"
#include "platform/physics/Rigidbody.hpp"
#include "platform/vehicle/Tyre.hpp"
#include "platform/vehicle/VehicleBody.hpp"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace Engine {
namespace {

constexpr float GRAVITY = 9.81f;

} // namespace

TrailerAxle::~TrailerAxle() {
    if (Rigidbody* body = _body.Get(); body && _stepListener != 0) {
        body->BeforeStep.Remove(_stepListener);
    }
}

void TrailerAxle::LoadFields(const JsonFields& fields) {
    fields.Read("Axle", _axle);
    fields.Read("Cornering", _cornering);
    fields.Read("ReverseCornering", _reverseCornering);
    fields.Read("BrakeForce", _brakeForce);
    fields.Read("RollingResistance", _rollingResistance);
    fields.Read("HingeFriction", _hingeFriction);
    fields.Read("StraightenRate", _straightenRate);
    fields.Read("StraightenTorque", _straightenTorque);
    fields.Read("ReverseTurn", _reverseTurn);
    fields.Read("ReversePivot", _reversePivot);
    const std::pair<const char*, float> mustBePositive[] = {
        {"Cornering", _cornering},
        {"ReverseCornering", _reverseCornering},
        {"StraightenRate", _straightenRate},
        {"StraightenTorque", _straightenTorque},
        {"ReverseTurn", _reverseTurn},
    };
    for (const auto& [field, value] : mustBePositive) {
        // The negated comparison also rejects NaN, which `value <= 0.0f` would let through.
        if (!(value > 0.0f)) {
            fields.Fail(field, "a value above 0");
        }
    }
    const std::pair<const char*, float> mustBeNonNegative[] = {
        {"BrakeForce", _brakeForce},
        {"RollingResistance", _rollingResistance},
        {"HingeFriction", _hingeFriction},
        {"ReversePivot", _reversePivot},
    };
    for (const auto& [field, value] : mustBeNonNegative) {
        if (!(value >= 0.0f)) {
            fields.Fail(field, "a value of 0 or more");
        }
    }
    // Body type and hinge connection come from other components' fields, so this check has to wait
    // for them; `fields` is captured by copy because the check runs later.
    CheckAfterLoad(fields, [this, fields] {
        Rigidbody* body = GetGameObject().GetComponent<Rigidbody>();
        HingeJoint* hinge = GetGameObject().GetComponent<HingeJoint>();
        if (!body || body->Type() != BodyType::Dynamic || !hinge) {
            fields.Fail("a dynamic Rigidbody and a HingeJoint on " + GetGameObject().Path() +
                        ", the section the axle carries");
        }
        Rigidbody* lead = hinge->ConnectedBody();
        if (!lead || !lead->GetGameObject().GetComponent<VehicleBody>()) {
            fields.Fail("a HingeJoint on " + GetGameObject().Path() +
                        " whose connected body carries the VehicleBody that leads");
        }
    });
}

VehicleBody* TrailerAxle::Lead() const {
    HingeJoint* hinge = _hinge.Get();
    Rigidbody* lead = hinge ? hinge->ConnectedBody() : nullptr;
    return lead ? lead->GetGameObject().GetComponent<VehicleBody>() : nullptr;
}

void TrailerAxle::Awake() {
    Rigidbody* body = GetGameObject().GetComponent<Rigidbody>();
    HingeJoint* hinge = GetGameObject().GetComponent<HingeJoint>();
    if (!body || body->Type() != BodyType::Dynamic || !hinge) {
        throw std::logic_error("TrailerAxle on '" + GetGameObject().Path() +
                               "' needs a dynamic Rigidbody and a HingeJoint on the same object");
    }
    _body = body;
    _hinge = hinge;
    // Lead() goes through `_hinge`, so the references must be stored before this test.
    if (!Lead()) {
        throw std::logic_error("TrailerAxle on '" + GetGameObject().Path() +
                               "' needs its hinge connected to a body with a VehicleBody");
    }
    // Subscribing comes last, so a throw above leaves no listener registered.
    _stepListener = body->BeforeStep.Add([this](float dt) { FixedStep(dt); });
}

void TrailerAxle::OnDestroy() {
    if (Rigidbody* body = _body.Get(); body && _stepListener != 0) {
        body->BeforeStep.Remove(_stepListener);
    }
    // Zero tells the destructor that the listener is already removed.
    _stepListener = 0;
}

void TrailerAxle::FixedStep(float dt) {
    Rigidbody* body = _body.Get();
    HingeJoint* hinge = _hinge.Get();
    VehicleBody* lead = Lead();
    if (!body || !hinge || !lead || !body->IsSimulated() || dt <= 0.0f) {
        return;
    }
    bool reversing = lead->IsReversing();
    if (reversing) {
        // The target speed is proportional to the angle and opposite in sign, so it fades as the
        // section straightens: at rate 3, an angle of 0.1 rad asks for −0.3 rad/s.
        hinge->SetMotor(-_straightenRate * hinge->Angle(), _straightenTorque);
    } else {
        // A motor aiming for zero speed with a small torque limit acts as friction.
        hinge->SetMotor(0.0f, _hingeFriction);
    }
    // The motor is set before this exit, so a gear change reaches the hinge even while the section
    // sleeps.
    if (body->IsSleeping()) {
        return;
    }
    float weight = body->Mass() * GRAVITY;
    // The axle is unsteered and carries the section's whole weight. With the defaults, reverse
    // stiffness is 0.5 against 8, a sixteenth of the force for the same slip until a limit
    // applies.
    ApplyTyreForce(*body, dt, _axle, 0.0f, weight, reversing ? _reverseCornering : _cornering,
                   lead->Tuning().TyreGrip);

    // Rolling resistance, and the brake with the leading bus's: like friction, they oppose the
    // section's rolling up to their size and never push it back past a standstill.
    float speed = glm::dot(body->Velocity(), body->Forward());
    float resist = _rollingResistance * weight + (lead->IsBraking() ? _brakeForce : 0.0f);
    // The force that stops the section in exactly one step. For 5000 kg and dt 0.02, 0.001 m/s
    // needs 250 N, within the default rolling resistance of about 392 N, so it stops; 0.01 m/s
    // needs 2500 N and is cut to 392 N.
    float toRest = -body->Mass() * speed / dt;
    body->AddForce(std::clamp(toRest, -resist, resist) * body->Forward());
}

REGISTER_COMPONENT(TrailerAxle)

} // namespace Engine
