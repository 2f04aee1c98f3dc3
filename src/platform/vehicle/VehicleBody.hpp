#pragma once

#include "platform/engine/Behaviour.hpp"
#include "platform/engine/Object.hpp"

namespace Engine {

class Rigidbody;
struct MobileDriveInput;

/// The tuning of a VehicleBody: every value is an authored field of the same name (JSON), with
/// city-bus defaults (a 12 m, 12 t bus). Lengths in metres along the bus's local z from its
/// object's origin (which should be the centre of its collider box), forces in newtons.
struct VehicleTuning {
    /// Front axle (steered) and rear axle (driven) positions; the front one is ahead.
    float FrontAxle = 3.3f;
    float RearAxle = -2.6f;
    /// Full lock of the front wheels, degrees, and how fast they turn, degrees per second (the
    /// same rate brings them back to centre).
    float MaxSteerAngle = 30.0f;
    float SteerSpeed = 45.0f;
    /// Sideways acceleration (m/s²) the steering aims for at most: at speed the lock is reduced
    /// so the bus turns no tighter than this, at parking speeds full lock is available.
    float MaxLateralAcceleration = 4.0f;
    /// Pull of the driven axle from rest, and the engine's power that limits it at speed (W).
    float EngineForce = 22500.0f;
    float EnginePower = 200000.0f;
    /// Pull backwards in reverse.
    float ReverseForce = 12000.0f;
    /// Service brake at full pedal; the handbrake; the engine's drag with no throttle.
    float BrakeForce = 58000.0f;
    float HandbrakeForce = 40000.0f;
    float EngineBrakeForce = 5000.0f;
    /// Governed top speeds, m/s.
    float MaxForwardSpeed = 14.0f;
    float MaxReverseSpeed = 4.0f;
    /// Cornering stiffness of each axle per newton of the load it carries (1/rad): the
    /// sideways force per radian of slip is this times the axle load. The rear is stiffer,
    /// so the bus understeers.
    float FrontCornering = 6.0f;
    float RearCornering = 8.0f;
    /// Tyre-road friction coefficient: no axle pushes sideways harder than this times its load.
    float TyreGrip = 0.9f;
    /// Rolling resistance coefficient (× weight), and drag area Cd·A (m²) at sea-level air.
    float RollingResistance = 0.008f;
    float DragArea = 5.0f;
    /// Below this speed (m/s), with neither pedal held, the brake holds the bus at rest.
    float HoldSpeed = 1.0f;
    /// Below this speed (m/s) holding the other pedal changes between forward and reverse.
    float GearChangeSpeed = 0.2f;

    /// A field that cannot drive a bus, and what it needs; Field is null for a usable tuning.
    struct Fault {
        const char* Field = nullptr;
        const char* Expected = nullptr;
    };
    Fault Problem() const;
};

/// The bus's driving: a single-track ("bicycle") tyre model on the dynamic Rigidbody of the
/// same object (required; found in Awake, which throws std::logic_error without one).
///
/// Every fixed step, before the physics advances (as a `Rigidbody::BeforeStep` listener), it
/// reads the driver — keyboard W/Up throttle, S/Down brake then reverse, A/Left and D/Right
/// steering, Space handbrake; a gamepad's right trigger, left trigger, left stick and east
/// button for the same; combined with `MobileDriveInput::VehicleSlot` when one is published — turns the front
/// wheels towards the asked angle at `SteerSpeed`, and applies: the engine's pull (forward or in reverse,
/// governed at the top speeds), brakes, engine drag, rolling resistance and air drag along the bus, and each
/// axle's sideways tyre force (slip angle × cornering stiffness, never more than the grip, and never more
/// than cancels the axle's sideways speed within the step, so at parking speeds the tyres roll without
/// sliding).
///
/// Gears: holding brake at (near) rest engages reverse, where that pedal drives backwards and
/// throttle brakes; throttle at (near) rest goes back to forward. With neither pedal held, the
/// bus slows under engine drag and resistance and is held at rest below `HoldSpeed`: it never
/// creeps.
///
/// Disabled (the level is over), it takes no input: the wheels return to centre and the service
/// brake is applied in full until the bus stands, and then holds it.
class VehicleBody final : public Behaviour {
    BUSBAY_COMPONENT(VehicleBody)
public:
    ~VehicleBody() override;
    void LoadFields(const JsonFields& fields) override;

    const VehicleTuning& Tuning() const { return _tuning; }
    /// Takes effect from the next step; a tuning with a Problem() throws std::invalid_argument.
    void SetTuning(const VehicleTuning& tuning);

    /// Signed speed along the bus's forward axis, m/s (negative while reversing). 0 without a
    /// simulated body.
    float ForwardSpeed() const;
    /// The front wheels' angle now, degrees, positive to the right.
    float SteerAngle() const { return _steerAngle; }
    /// The driver's input used in the last step (0 while disabled): throttle pedal 0..1, brake
    /// / reverse pedal 0..1, steering −1 (full left) .. 1 (full right), handbrake.
    float Throttle() const { return _throttle; }
    float Brake() const { return _brake; }
    float SteerInput() const { return _steerInput; }
    bool Handbrake() const { return _handbrake; }
    /// In reverse gear.
    bool IsReversing() const { return _reversing; }
    /// A brake was pulling in the last step (for brake lights): a pedal acting as brake, the
    /// handbrake, or the hold at rest.
    bool IsBraking() const { return _braking; }
    /// Front to rear axle, metres.
    float Wheelbase() const { return _tuning.FrontAxle - _tuning.RearAxle; }

    /// Drives this bus from `input` alone (its Steer, Forward and Backward; no handbrake): the
    /// keyboard, the gamepad and the touch slot no longer reach it. Null goes back to those. The
    /// record is not owned and must outlive its use here.
    void SetDirectInput(const MobileDriveInput* input) { _directInput = input; }

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void FixedStep(float dt);
    void ReadInput();
    void UpdateSteering(float dt, float speed);
    void ApplyLongitudinal(Rigidbody& body, float dt, float speed);
    void ApplyTyre(Rigidbody& body, float dt, float axleZ, float steerDegrees, float load, float cornering);

    VehicleTuning _tuning;
    Ref<Rigidbody> _body;
    int _stepListener = 0;
    const MobileDriveInput* _directInput = nullptr;

    float _steerAngle = 0.0f;
    float _throttle = 0.0f;
    float _brake = 0.0f;
    float _steerInput = 0.0f;
    bool _handbrake = false;
    bool _reversing = false;
    bool _braking = false;
};

} // namespace Engine
