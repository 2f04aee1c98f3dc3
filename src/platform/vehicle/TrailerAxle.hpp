#pragma once

#include "platform/engine/Behaviour.hpp"
#include "platform/engine/Object.hpp"

namespace Engine {

class HingeJoint;
class Rigidbody;
class VehicleBody;

/// The unsteered axle of a trailing section: the rear half of an articulated bus, hinged to the
/// front half that drives. It sits on the section's object beside its dynamic Rigidbody and its
/// HingeJoint, whose connected body carries the VehicleBody that leads (all three required;
/// found in Awake, which throws std::logic_error without them).
///
/// Every fixed step it applies the axle's sideways tyre force (as the leading bus's own axles
/// do, with its grip), rolling resistance, and a brake while the leading bus brakes. Going
/// forward the section follows like a trailer, its hinge turning freely against a little
/// friction. In reverse a trailer would fold up: the hinge's servo then pulls the section
/// straight behind the front and the axle lets itself be pushed sideways (it self-steers), so the
/// bus backs up as one long bus.
///
/// Authored fields (defaults in brackets): `Axle` — the axle's position along the section's
/// forward axis from its origin, metres [-1]; `Cornering` — its cornering stiffness per newton
/// of load, 1/rad [8]; `ReverseCornering` — the same in reverse [0.5]; `BrakeForce` — N at full
/// brake [20000]; `RollingResistance` — × weight [0.008]; `HingeFriction` — N·m the hinge resists
/// turning with, going forward [4000]; `StraightenRate` — 1/s, the hinge's servo in reverse
/// turns it back at this rate × its angle [3]; `StraightenTorque` — N·m, the servo's most
/// [400000]. Two figures measured on the bus, for a driver that plans ahead (the autopilot):
/// `ReverseTurn` — in reverse, the share of the turn the lead's wheels would give it alone that
/// the whole bus really turns with, this axle's tyres pushing back against the turn [1];
/// `ReversePivot` — in reverse, how far behind the lead's rear axle the point lies that the bus
/// turns about (the lead's rear axle itself is pushed sideways), metres [0].
class TrailerAxle final : public Behaviour {
    BUSBAY_COMPONENT(TrailerAxle)
public:
    ~TrailerAxle() override;
    void LoadFields(const JsonFields& fields) override;

    float Axle() const { return _axle; }
    float StraightenRate() const { return _straightenRate; }
    float ReverseTurn() const { return _reverseTurn; }
    float ReversePivot() const { return _reversePivot; }
    /// The leading bus (null before Awake or once it is gone).
    VehicleBody* Lead() const;
    HingeJoint* Hinge() const { return _hinge.Get(); }

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void FixedStep(float dt);

    float _axle = -1.0f;
    float _cornering = 8.0f;
    float _reverseCornering = 0.5f;
    float _brakeForce = 20000.0f;
    float _rollingResistance = 0.008f;
    float _hingeFriction = 4000.0f;
    float _straightenRate = 3.0f;
    float _straightenTorque = 400000.0f;
    float _reverseTurn = 1.0f;
    float _reversePivot = 0.0f;

    Ref<Rigidbody> _body;
    Ref<HingeJoint> _hinge;
    int _stepListener = 0;
};

} // namespace Engine
