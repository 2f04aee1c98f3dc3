#include "platform/vehicle/VehicleBody.hpp"

#include "platform/assets/ComponentRegistry.hpp"
#include "platform/assets/JsonFields.hpp"
#include "platform/assets/LoadContext.hpp"
#include "platform/engine/GameObject.hpp"
#include "platform/input/Input.hpp"
#include "platform/physics/PlanePose.hpp"
#include "platform/physics/Rigidbody.hpp"
#include "platform/vehicle/MobileDriveInput.hpp"
#include "platform/vehicle/Tyre.hpp"

#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace Engine {
namespace {

constexpr float GRAVITY = 9.81f;
/// kg/m³, sea level.
constexpr float AIR_DENSITY = 1.225f;
/// The governor fades the pull out over the last metre per second below a top speed.
constexpr float GOVERNOR_BAND = 1.0f;
/// Slip angles are measured against at least this rolling speed (m/s), so they stay finite
/// at a standstill; there the no-overshoot limit of the tyre force takes over.
constexpr float SLIP_SPEED_FLOOR = 1.0f;
/// Below this speed (m/s) the power limit no longer applies and the full force is available.
constexpr float POWER_SPEED_FLOOR = 0.1f;
/// No axle carries less than this share of the weight, even with an odd centre of mass.
constexpr float MIN_LOAD_SHARE = 0.05f;

float Cross(glm::vec2 a, glm::vec2 b) {
    return a.x * b.y - a.y * b.x;
}

float Held(Key a, Key b) {
    return Input::GetKey(a) || Input::GetKey(b) ? 1.0f : 0.0f;
}

} // namespace

VehicleTuning::Fault VehicleTuning::Problem() const {
    auto positive = [](float v) { return v > 0.0f; };
    auto nonNegative = [](float v) { return v >= 0.0f; };
    if (!(FrontAxle > RearAxle)) {
        return {"FrontAxle", "a front axle ahead of the rear axle"};
    }
    if (!(MaxSteerAngle > 0.0f && MaxSteerAngle < 80.0f)) {
        return {"MaxSteerAngle", "a steering lock above 0 and below 80 degrees"};
    }
    const std::pair<const char*, float> mustBePositive[] = {
        {"SteerSpeed", SteerSpeed},
        {"MaxLateralAcceleration", MaxLateralAcceleration},
        {"EngineForce", EngineForce},
        {"EnginePower", EnginePower},
        {"ReverseForce", ReverseForce},
        {"BrakeForce", BrakeForce},
        {"MaxForwardSpeed", MaxForwardSpeed},
        {"MaxReverseSpeed", MaxReverseSpeed},
        {"FrontCornering", FrontCornering},
        {"RearCornering", RearCornering},
        {"TyreGrip", TyreGrip},
        {"GearChangeSpeed", GearChangeSpeed},
    };
    for (const auto& [field, value] : mustBePositive) {
        if (!positive(value)) {
            return {field, "a value above 0"};
        }
    }
    const std::pair<const char*, float> mustBeNonNegative[] = {
        {"HandbrakeForce", HandbrakeForce},
        {"EngineBrakeForce", EngineBrakeForce},
        {"RollingResistance", RollingResistance},
        {"DragArea", DragArea},
        {"HoldSpeed", HoldSpeed},
    };
    for (const auto& [field, value] : mustBeNonNegative) {
        if (!nonNegative(value)) {
            return {field, "a value of 0 or more"};
        }
    }
    return {};
}

VehicleBody::~VehicleBody() {
    if (Rigidbody* body = _body.Get(); body && _stepListener != 0) {
        body->BeforeStep.Remove(_stepListener);
    }
}

void VehicleBody::LoadFields(const JsonFields& fields) {
    VehicleTuning& t = _tuning;
    fields.Read("FrontAxle", t.FrontAxle);
    fields.Read("RearAxle", t.RearAxle);
    fields.Read("MaxSteerAngle", t.MaxSteerAngle);
    fields.Read("SteerSpeed", t.SteerSpeed);
    fields.Read("MaxLateralAcceleration", t.MaxLateralAcceleration);
    fields.Read("EngineForce", t.EngineForce);
    fields.Read("EnginePower", t.EnginePower);
    fields.Read("ReverseForce", t.ReverseForce);
    fields.Read("BrakeForce", t.BrakeForce);
    fields.Read("HandbrakeForce", t.HandbrakeForce);
    fields.Read("EngineBrakeForce", t.EngineBrakeForce);
    fields.Read("MaxForwardSpeed", t.MaxForwardSpeed);
    fields.Read("MaxReverseSpeed", t.MaxReverseSpeed);
    fields.Read("FrontCornering", t.FrontCornering);
    fields.Read("RearCornering", t.RearCornering);
    fields.Read("TyreGrip", t.TyreGrip);
    fields.Read("RollingResistance", t.RollingResistance);
    fields.Read("DragArea", t.DragArea);
    fields.Read("HoldSpeed", t.HoldSpeed);
    fields.Read("GearChangeSpeed", t.GearChangeSpeed);
    if (VehicleTuning::Fault fault = t.Problem(); fault.Field) {
        fields.Fail(fault.Field, fault.Expected);
    }
    // The body it drives; checked once every component of the object has read its fields.
    CheckAfterLoad(fields, [this, fields] {
        Rigidbody* body = GetGameObject().GetComponent<Rigidbody>();
        if (!body || body->Type() != BodyType::Dynamic) {
            fields.Fail("a Rigidbody of type \"Dynamic\" on " + GetGameObject().Path() +
                        ", which the bus drives");
        }
    });
}

void VehicleBody::SetTuning(const VehicleTuning& tuning) {
    if (VehicleTuning::Fault fault = tuning.Problem(); fault.Field) {
        throw std::invalid_argument("VehicleBody on '" + Name() + "': " + fault.Field + " needs " +
                                    fault.Expected);
    }
    _tuning = tuning;
}

void VehicleBody::Awake() {
    Rigidbody* body = GetGameObject().GetComponent<Rigidbody>();
    if (!body) {
        throw std::logic_error("VehicleBody on '" + GetGameObject().Path() +
                               "' needs a Rigidbody on the same object");
    }
    if (body->Type() != BodyType::Dynamic) {
        throw std::logic_error("VehicleBody on '" + GetGameObject().Path() + "' needs a dynamic Rigidbody");
    }
    _body = body;
    _stepListener = body->BeforeStep.Add([this](float dt) { FixedStep(dt); });
}

void VehicleBody::OnDestroy() {
    if (Rigidbody* body = _body.Get(); body && _stepListener != 0) {
        body->BeforeStep.Remove(_stepListener);
    }
    _stepListener = 0;
}

float VehicleBody::ForwardSpeed() const {
    Rigidbody* body = _body.Get();
    if (!body || !body->IsSimulated()) {
        return 0.0f;
    }
    return glm::dot(body->Velocity(), body->Forward());
}

void VehicleBody::ReadInput() {
    if (!Enabled()) {
        _throttle = 0.0f;
        _brake = 0.0f;
        _steerInput = 0.0f;
        _handbrake = false;
        return;
    }
    if (const MobileDriveInput* direct = _directInput) {
        _throttle = std::clamp(direct->Forward, 0.0f, 1.0f);
        _brake = std::clamp(direct->Backward, 0.0f, 1.0f);
        _steerInput = std::clamp(direct->Steer, -1.0f, 1.0f);
        _handbrake = false;
        return;
    }
    float throttle = Held(Key::W, Key::Up);
    float brake = Held(Key::S, Key::Down);
    float steer = Held(Key::D, Key::Right) - Held(Key::A, Key::Left);
    // A gamepad adds its own pedals and wheel: the right trigger drives, the left one brakes
    // (and reverses), the left stick steers, the east face button is the handbrake.
    throttle = std::max(throttle, Input::GetGamepadAxis(GamepadAxis::RightTrigger));
    brake = std::max(brake, Input::GetGamepadAxis(GamepadAxis::LeftTrigger));
    steer += Input::GetGamepadAxis(GamepadAxis::LeftX);
    if (const MobileDriveInput* touch = MobileDriveInput::VehicleSlot) {
        throttle = std::max(throttle, std::clamp(touch->Forward, 0.0f, 1.0f));
        brake = std::max(brake, std::clamp(touch->Backward, 0.0f, 1.0f));
        steer += std::clamp(touch->Steer, -1.0f, 1.0f);
    }
    _throttle = throttle;
    _brake = brake;
    _steerInput = std::clamp(steer, -1.0f, 1.0f);
    _handbrake = Input::GetKey(Key::Space) || Input::GetGamepadButton(GamepadButton::East);
}

void VehicleBody::UpdateSteering(float dt, float speed) {
    // At speed the lock shrinks so the turn asks no more sideways acceleration than the tuning
    // allows: a bus cannot be thrown into a spin at 50 km/h with a tap of the key.
    float lock = _tuning.MaxSteerAngle;
    if (float v2 = speed * speed; v2 > 0.0f) {
        lock = std::min(lock, glm::degrees(std::atan(Wheelbase() * _tuning.MaxLateralAcceleration / v2)));
    }
    float target = _steerInput * lock;
    float step = _tuning.SteerSpeed * dt;
    _steerAngle += std::clamp(target - _steerAngle, -step, step);
}

void VehicleBody::FixedStep(float dt) {
    Rigidbody* body = _body.Get();
    if (!body || !body->IsSimulated() || dt <= 0.0f) {
        return;
    }
    ReadInput();
    float speed = ForwardSpeed();
    UpdateSteering(dt, std::abs(speed));
    bool driverActs = _throttle > 0.0f || _brake > 0.0f;
    if (body->IsSleeping() && !(Enabled() && driverActs)) {
        // At rest and nobody asks to move: it stays asleep, held by its brake.
        _braking = true;
        return;
    }

    ApplyLongitudinal(*body, dt, speed);

    // Static axle loads from where the centre of mass sits between the axles.
    float mass = body->Mass();
    float comZ = glm::dot(body->WorldCenterOfMass() - body->Position(), body->Forward());
    float frontShare =
        std::clamp((comZ - _tuning.RearAxle) / Wheelbase(), MIN_LOAD_SHARE, 1.0f - MIN_LOAD_SHARE);
    float weight = mass * GRAVITY;
    // Both axles from the same state, before either force is applied.
    ApplyTyre(*body, dt, _tuning.FrontAxle, _steerAngle, weight * frontShare, _tuning.FrontCornering);
    ApplyTyre(*body, dt, _tuning.RearAxle, 0.0f, weight * (1.0f - frontShare), _tuning.RearCornering);
}

void VehicleBody::ApplyLongitudinal(Rigidbody& body, float dt, float speed) {
    bool slow = std::abs(speed) < _tuning.GearChangeSpeed;
    if (!_reversing && slow && _brake > 0.0f && _throttle == 0.0f) {
        _reversing = true;
    } else if (_reversing && slow && _throttle > 0.0f && _brake == 0.0f) {
        _reversing = false;
    }
    float drivePedal = _reversing ? _brake : _throttle;
    float brakePedal = _reversing ? _throttle : _brake;
    if (!Enabled()) {
        brakePedal = 1.0f;
    }

    float drive = 0.0f;
    if (drivePedal > 0.0f && !_handbrake) {
        float along = _reversing ? -speed : speed;
        float top = _reversing ? _tuning.MaxReverseSpeed : _tuning.MaxForwardSpeed;
        float pull = _reversing
                         ? _tuning.ReverseForce
                         : std::min(_tuning.EngineForce,
                                    _tuning.EnginePower / std::max(std::abs(speed), POWER_SPEED_FLOOR));
        float governor = std::clamp((top - along) / GOVERNOR_BAND, 0.0f, 1.0f);
        drive = (_reversing ? -1.0f : 1.0f) * pull * drivePedal * governor;
    }

    float mass = body.Mass();
    float resist = _tuning.RollingResistance * mass * GRAVITY +
                   0.5f * AIR_DENSITY * _tuning.DragArea * speed * speed + brakePedal * _tuning.BrakeForce +
                   (_handbrake ? _tuning.HandbrakeForce : 0.0f);
    bool hold = false;
    if (drivePedal == 0.0f) {
        resist += _tuning.EngineBrakeForce;
        // Nobody on either pedal: below a walking pace the brake takes over and holds the bus.
        if (brakePedal == 0.0f && std::abs(speed) < _tuning.HoldSpeed) {
            resist += _tuning.BrakeForce;
            hold = true;
        }
    }
    _braking = brakePedal > 0.0f || _handbrake || hold;

    // Resistance acts like friction: up to its size it opposes whatever would move the bus, and
    // it never pushes the bus backwards past a standstill within the step.
    float toRest = -mass * speed / dt - drive;
    float force = drive + std::clamp(toRest, -resist, resist);
    body.AddForce(force * body.Forward());
}

void VehicleBody::ApplyTyre(Rigidbody& body, float dt, float axleZ, float steerDegrees, float load,
                            float cornering) {
    ApplyTyreForce(body, dt, axleZ, steerDegrees, load, cornering, _tuning.TyreGrip);
}

void ApplyTyreForce(Rigidbody& body, float dt, float axleZ, float steerDegrees, float load, float cornering,
                    float grip) {
    glm::vec2 forward = ToPlane(body.Forward());
    glm::vec2 axle = ToPlane(body.Position()) + forward * axleZ;
    glm::vec2 wheelForward = RotatePlane(forward, glm::radians(steerDegrees));
    glm::vec2 wheelRight{wheelForward.y, -wheelForward.x};

    glm::vec3 axleWorld = FromPlane(axle);
    glm::vec2 velocity = ToPlane(body.PointVelocity(axleWorld));
    float rolling = glm::dot(velocity, wheelForward);
    float sliding = glm::dot(velocity, wheelRight);
    if (sliding == 0.0f) {
        return;
    }
    float slip = std::atan2(std::abs(sliding), std::max(std::abs(rolling), SLIP_SPEED_FLOOR));
    float linear = cornering * load * slip;
    float limit = grip * load;
    // The force that would stop the axle's sideways motion within this step: more would make
    // the tyre push it the other way.
    glm::vec2 arm = axle - ToPlane(body.WorldCenterOfMass());
    float armAcross = Cross(arm, wheelRight);
    float inertia = body.Inertia();
    float inverseMass = 1.0f / body.Mass() + (inertia > 0.0f ? armAcross * armAcross / inertia : 0.0f);
    float cancel = std::abs(sliding) / (inverseMass * dt);
    float magnitude = std::min({linear, limit, cancel});
    body.AddForceAtPosition(FromPlane(wheelRight * std::copysign(magnitude, -sliding)), axleWorld);
}

REGISTER_COMPONENT(VehicleBody)

} // namespace Engine
