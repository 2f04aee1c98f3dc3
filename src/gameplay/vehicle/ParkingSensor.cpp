/*
 * Finds the gap between a slow bus and what lies in its way, and turns it into beeps or a steady
 * tone. Awake hooks FixedStep to the rigidbody's BeforeStep, so measuring runs with the physics
 * rather than with the frames. FixedStep picks the end to watch, Measure casts the rays and gives
 * back distance and corner, and Sound turns the stored distance into an interval and runs the beep
 * timer. Early exits from FixedStep, disabling and pausing go through Silence, which leaves the
 * timer ready for an immediate beep.
 */
#include "gameplay/vehicle/ParkingSensor.hpp"

#include "core/GameSettings.hpp"
#include "platform/assets/ComponentRegistry.hpp"
#include "platform/assets/LoadContext.hpp"
#include "platform/audio/AudioClip.hpp"
#include "platform/audio/AudioMixer.hpp"
#include "platform/audio/AudioSource.hpp"
#include "platform/di/DiContainer.hpp"
#include "platform/engine/GameObject.hpp"
#include "platform/engine/Time.hpp"
#include "platform/physics/PhysicsWorld.hpp"
#include "platform/physics/Rigidbody.hpp"
#include "platform/vehicle/VehicleBody.hpp"

#include <glm/common.hpp>
#include <glm/trigonometric.hpp>

#include <array>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace Gameplay::Vehicle {
namespace {

/// Straight rays from this many points spread evenly across the bumper, corners included: a
/// cone (0.6 m across) in front of a 2.55 m bus meets at least one of them.
constexpr int BUMPER_POINTS = 7;
/// The corners also look out sideways at these angles from the way of travel, degrees.
constexpr std::array<float, 2> CORNER_FAN{30.0f, 60.0f};

} // namespace

float ParkingSensor::BeepInterval(float distance) {
    // The negated comparison also catches NaN, since any comparison with NaN is false.
    if (!(distance < RANGE)) {
        return NO_OBSTACLE;
    }
    if (distance <= CONTINUOUS_DISTANCE) {
        return 0.0f;
    }
    // Linear between the two ends: at 1.4 m the share is 1.1 / 2.2 = 0.5, so the interval is 0.15
    // + 0.75 * 0.5 = 0.525 s.
    float share = (distance - CONTINUOUS_DISTANCE) / (RANGE - CONTINUOUS_DISTANCE);
    return SHORTEST_INTERVAL + (LONGEST_INTERVAL - SHORTEST_INTERVAL) * share;
}

void ParkingSensor::LoadFields(const Engine::JsonFields& fields) {
    fields.Require("_size", _size);
    if (!(_size.x > 0.0f && _size.y > 0.0f)) {
        fields.Fail("_size", "the bus's width and length in metres, both above 0");
    }
    Engine::AudioClip* beep = nullptr;
    Engine::AudioClip* tone = nullptr;
    fields.Read("_beep", beep);
    fields.Read("_tone", tone);
    _beep = beep;
    _tone = tone;
    Engine::AudioMixerGroup* group = nullptr;
    fields.Read("_outputGroup", group);
    _outputGroup = group;
    fields.Read("_volume", _volume);
    // The rear size is demanded only when a section is named; a bus in one piece may leave both
    // out.
    if (fields.Has("_rearSection")) {
        fields.Read("_rearSection", _rearSection);
        fields.Require("_rearSize", _rearSize);
        if (!(_rearSize.x > 0.0f && _rearSize.y > 0.0f)) {
            fields.Fail("_rearSize", "the rear section's width and length in metres, both above 0");
        }
    }
    if (!(_volume >= 0.0f && _volume <= 1.0f)) {
        fields.Fail("_volume", "a volume from 0 to 1");
    }
}

void ParkingSensor::Inject(const Engine::DiContainer& container) {
    _settings = container.TryResolve<Settings::GameSettings>();
}

void ParkingSensor::SetSounds(const Engine::AudioClip* beep, const Engine::AudioClip* tone) {
    // The old tone stops before its source gets another clip. Before Awake there is no source yet,
    // and Awake then takes the clip from _tone.
    Silence();
    _beep = beep;
    _tone = tone;
    if (Engine::AudioSource* source = _toneSource.Get()) {
        source->SetClip(_tone);
    }
}

bool ParkingSensor::IsSwitchedOn() const {
    return _settings == nullptr || _settings->ParkingSensorEnabled();
}

bool ParkingSensor::IsToneOn() const {
    Engine::AudioSource* source = _toneSource.Get();
    return source && source->IsPlaying();
}

void ParkingSensor::Awake() {
    Engine::GameObject& object = GetGameObject();
    auto* body = object.GetComponent<Engine::Rigidbody>();
    auto* vehicle = object.GetComponent<Engine::VehicleBody>();
    if (!body || !vehicle) {
        throw std::logic_error("ParkingSensor on '" + object.Path() +
                               "' needs a Rigidbody and a VehicleBody on the same object");
    }
    _body = Engine::Ref<Engine::Rigidbody>(body);
    _vehicle = Engine::Ref<Engine::VehicleBody>(vehicle);
    // Two sources, because the tone loops and is started and stopped, while beeps are one-shots
    // that Silence leaves to ring out.
    auto& beeps = object.AddComponent<Engine::AudioSource>();
    beeps.SetOutputGroup(_outputGroup);
    beeps.SetVolume(_volume);
    auto& tone = object.AddComponent<Engine::AudioSource>();
    tone.SetOutputGroup(_outputGroup);
    tone.SetVolume(_volume);
    tone.SetLoop(true);
    tone.SetClip(_tone);
    _beepSource = Engine::Ref<Engine::AudioSource>(beeps);
    _toneSource = Engine::Ref<Engine::AudioSource>(tone);
    // The callback captures a bare this, so the id is kept for OnDestroy to remove the listener.
    // It stays registered while the component is disabled, which is why FixedStep checks
    // IsActiveAndEnabled itself.
    _stepListener = body->BeforeStep.Add([this](float dt) { FixedStep(dt); });
}

void ParkingSensor::OnDestroy() {
    // The rigidbody may be gone before the sensor, and then there is nothing to unhook. An id of 0
    // means that no listener was added.
    if (Engine::Rigidbody* body = _body.Get(); body && _stepListener != 0) {
        body->BeforeStep.Remove(_stepListener);
    }
    _stepListener = 0;
}

void ParkingSensor::OnDisable() {
    Silence();
    _distance = NO_OBSTACLE;
}

void ParkingSensor::Update() {
    // A pause stops the fixed steps, and with them the sensor: the tone must not hold on.
    if (Engine::Time::TimeScale() == 0.0f) {
        // Only the sound stops here: _distance keeps its last value, so Distance() still returns
        // it during a pause.
        Silence();
    }
}

void ParkingSensor::FixedStep(float dt) {
    Engine::VehicleBody* vehicle = _vehicle.Get();
    if (!IsActiveAndEnabled() || !vehicle || !vehicle->IsActiveAndEnabled() || !IsSwitchedOn()) {
        _distance = NO_OBSTACLE;
        Silence();
        return;
    }
    float speed = vehicle->ForwardSpeed();
    if (!(std::abs(speed) < MAX_SPEED)) {
        _distance = NO_OBSTACLE;
        Silence();
        return;
    }
    bool moving = std::abs(speed) > STANDSTILL_SPEED;
    // At -0.5 m/s the rear is watched whatever the gear says; at 0.02 m/s the sign is mere jitter,
    // so the gear decides.
    bool rear = moving ? speed < 0.0f : vehicle->IsReversing();
    Engine::Rigidbody* section = _rearSection.Get();
    Engine::Rigidbody* body = _body.Get();
    // Without a simulated section the rear is measured on the main body instead, from _size.
    if (rear && section && section->IsSimulated() && body) {
        glm::vec2 corner{0.0f};
        // Measure answers in the section's frame, so the corner goes into a local first;
        // _nearestCorner must be in the front body's frame.
        _distance = Measure(*section, _rearSize, -0.5f * _rearSize.y, corner);
        if (_distance < NO_OBSTACLE) {
            // The section's corner, in the front's own frame.
            glm::vec3 world = section->Position() + section->Forward() * corner.y +
                              glm::vec3(section->Forward().z, 0.0f, -section->Forward().x) * corner.x;
            glm::vec3 d = world - body->Position();
            glm::vec3 forward = body->Forward();
            // Dot products of the offset with the front's right axis (forward.z, 0, -forward.x)
            // and with its forward axis; height is dropped.
            _nearestCorner = {d.x * forward.z - d.z * forward.x, d.x * forward.x + d.z * forward.z};
        }
    } else if (body) {
        // The sign of endZ also tells Measure which way to look: a 12 m bus passes 6 going forward
        // and -6 in reverse.
        _distance = Measure(*body, _size, rear ? -0.5f * _size.y : 0.5f * _size.y, _nearestCorner);
    }
    // At rest the distance has still been measured, so Distance() stays usable while nothing
    // sounds.
    if (moving) {
        Sound(dt);
    } else {
        Silence();
    }
}

void ParkingSensor::SetRearSection(Engine::Rigidbody* section, glm::vec2 size) {
    _rearSection = Engine::Ref<Engine::Rigidbody>(section);
    _rearSize = size;
}

// First asks the physics world about a box round all the rays, then casts them and keeps the
// shortest hit. The corner is written only on a hit, so the caller's old value survives a miss.
float ParkingSensor::Measure(Engine::Rigidbody& bodyRef, glm::vec2 size, float endZ,
                             glm::vec2& corner) const {
    Engine::Rigidbody* body = &bodyRef;
    Engine::PhysicsWorld* physics = Engine::PhysicsWorld::Current();
    if (!physics) {
        return NO_OBSTACLE;
    }
    glm::vec3 origin = body->Position();
    glm::vec3 forward = body->Forward();
    // Forward turned a quarter in the ground plane: (0, 0, 1) gives (1, 0, 0).
    glm::vec3 right{forward.z, 0.0f, -forward.x};
    auto toWorld = [&](glm::vec2 local) { return origin + right * local.x + forward * local.y; };
    auto along = [&](glm::vec2 local) { return right * local.x + forward * local.y; };
    float out = endZ < 0.0f ? -1.0f : 1.0f;
    float half = 0.5f * size.x;

    // Every ray below stays within RANGE of the bumper, ahead of it: when the simulation knows of
    // nothing in that box (most of a drive), none of them can meet anything.
    glm::vec2 low{std::numeric_limits<float>::max()};
    glm::vec2 high{std::numeric_limits<float>::lowest()};
    for (glm::vec2 local :
         {glm::vec2(-half - RANGE, endZ), glm::vec2(half + RANGE, endZ),
          glm::vec2(-half - RANGE, endZ + out * RANGE), glm::vec2(half + RANGE, endZ + out * RANGE)}) {
        glm::vec3 at = toWorld(local);
        low = glm::min(low, glm::vec2(at.x, at.z));
        high = glm::max(high, glm::vec2(at.x, at.z));
    }
    constexpr float BOX_MARGIN = 0.05f;
    if (!physics->MayHitInside(low - BOX_MARGIN, high + BOX_MARGIN, body)) {
        return NO_OBSTACLE;
    }

    float nearest = NO_OBSTACLE;
    // Directions are unit vectors, so hit distances are metres along the ray. A hit 2 m out on a
    // 60 degree ray counts as 2 m, although it lies only 1 m ahead of the bumper.
    auto cast = [&](glm::vec2 from, glm::vec2 way) {
        Engine::RaycastHit hit;
        if (physics->Raycast(toWorld(from), along(way), RANGE, hit, body) && hit.Distance < nearest) {
            nearest = hit.Distance;
            // The side of the bus the obstacle is on: where the ray met it, across the bus.
            float across = from.x + way.x * hit.Distance;
            corner = {across < 0.0f ? -half : half, endZ};
        }
    };
    for (int i = 0; i < BUMPER_POINTS; ++i) {
        // For a width of 2.55 m the rays start 2.55 / 6 = 0.425 m apart, from -1.275 to 1.275.
        // Dividing by one less than the count puts the last one exactly on the corner.
        float x = -half + size.x * static_cast<float>(i) / static_cast<float>(BUMPER_POINTS - 1);
        cast({x, endZ}, {0.0f, out});
    }
    for (float side : {-1.0f, 1.0f}) {
        for (float degrees : CORNER_FAN) {
            float a = glm::radians(degrees);
            // Side and out mirror the fan: on the left going forward, 30 degrees gives (-0.5,
            // 0.87). The corners' straight rays were already cast in the loop above.
            cast({side * half, endZ}, {side * std::sin(a), out * std::cos(a)});
        }
    }
    return nearest;
}

void ParkingSensor::Sound(float dt) {
    float interval = BeepInterval(_distance);
    Engine::AudioSource* tone = _toneSource.Get();
    Engine::AudioSource* beeps = _beepSource.Get();
    // Exact comparison is sound here and with 0 below, because BeepInterval returns these two
    // constants unchanged.
    if (interval == NO_OBSTACLE) {
        Silence();
        return;
    }
    if (interval == 0.0f) {
        if (tone && _tone && !tone->IsPlaying()) {
            tone->Play();
        }
        // Beeps start again at once when the bus draws back.
        _sinceBeep = NO_OBSTACLE;
        return;
    }
    if (tone && tone->IsPlaying()) {
        tone->Stop();
    }
    _sinceBeep += dt;
    // After Silence or a tone the timer is infinite, so the first beep comes at once. Later ones
    // fall on whole steps: with steps of 0.02 s, an interval of 0.525 s is reached on the 27th, at
    // 0.54 s.
    if (_sinceBeep >= interval) {
        _sinceBeep = 0.0f;
        // Counted even when no clip is set, so the count follows the rhythm and not the audio.
        ++_beepCount;
        if (beeps && _beep) {
            beeps->PlayOneShot(_beep);
        }
    }
}

void ParkingSensor::Silence() {
    if (Engine::AudioSource* tone = _toneSource.Get(); tone && tone->IsPlaying()) {
        tone->Stop();
    }
    _sinceBeep = NO_OBSTACLE;
}

REGISTER_COMPONENT(ParkingSensor)

} // namespace Gameplay::Vehicle
