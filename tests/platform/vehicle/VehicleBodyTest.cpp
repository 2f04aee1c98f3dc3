/*
 * Drives buses built from template JSON with keys and touch input, and checks how they accelerate,
 * steer, brake and come to rest. Spawn builds a bus, Hold and Release work its pedals, and the run
 * helpers advance the world until a time or a condition is reached. Since the motion comes out of
 * a physics simulation, most checks are ranges that can be worked out from the tuning numbers.
 * Keyboard and touch input reach the bus through global pointers, so a test sets them up before it
 * steps.
 */
#include "platform/vehicle/VehicleBody.hpp"

#include "platform/assets/AssetError.hpp"
#include "platform/assets/ObjectBuilder.hpp"
#include "platform/assets/ObjectTemplate.hpp"
#include "platform/input/Input.hpp"
#include "platform/input/InputState.hpp"
#include "platform/physics/PlanePose.hpp"
#include "platform/vehicle/MobileDriveInput.hpp"

#include "platform/physics/PhysicsFixture.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <deque>
#include <functional>
#include <stdexcept>

namespace VehicleTest {
namespace {

using Engine::Key;

/// The two bus tunings the game ships, as their templates author them.
const char* const CITY_BUS = R"({
  "name": "CityBus", "tag": "Player",
  "components": [
    {"type": "Rigidbody", "fields": {"Type": "Dynamic", "Mass": 12000}},
    {"type": "BoxCollider", "fields": {"Size": [2.55, 12.0], "Friction": 0.5}},
    {"type": "VehicleBody", "fields": {
      "FrontAxle": 3.3, "RearAxle": -2.6, "MaxSteerAngle": 30, "SteerSpeed": 45,
      "MaxLateralAcceleration": 4, "EngineForce": 22500, "EnginePower": 200000,
      "ReverseForce": 12000, "BrakeForce": 58000, "HandbrakeForce": 40000, "EngineBrakeForce": 5000,
      "MaxForwardSpeed": 14, "MaxReverseSpeed": 4, "FrontCornering": 6, "RearCornering": 8,
      "TyreGrip": 0.9, "RollingResistance": 0.008, "DragArea": 5.0, "HoldSpeed": 1.0,
      "GearChangeSpeed": 0.2}}
  ]})";

// Longer between the axles than the city bus (4.8 + 2.6 = 7.4 m against 5.9 m) and half as heavy
// again, so it is expected to pull away more slowly and turn wider.
const char* const COACH = R"({
  "name": "Coach", "tag": "Player",
  "components": [
    {"type": "Rigidbody", "fields": {"Type": "Dynamic", "Mass": 18000}},
    {"type": "BoxCollider", "fields": {"Size": [2.55, 15.0], "Friction": 0.5}},
    {"type": "VehicleBody", "fields": {
      "FrontAxle": 4.8, "RearAxle": -2.6, "MaxSteerAngle": 30, "SteerSpeed": 40,
      "MaxLateralAcceleration": 3.5, "EngineForce": 23000, "EnginePower": 260000,
      "ReverseForce": 14000, "BrakeForce": 80000, "HandbrakeForce": 55000, "EngineBrakeForce": 7000,
      "MaxForwardSpeed": 14, "MaxReverseSpeed": 3.5, "FrontCornering": 6, "RearCornering": 8,
      "TyreGrip": 0.9, "RollingResistance": 0.008, "DragArea": 6.5, "HoldSpeed": 1.0,
      "GearChangeSpeed": 0.2}}
  ]})";

class VehicleBodyTest : public PhysicsTest::PhysicsFixture {
protected:
    VehicleBodyTest() { Engine::Input::SetState(&input); }
    // A test's touch input is a local that is gone by now, so the global slot must not keep its
    // address for the next test.
    ~VehicleBodyTest() override { Engine::MobileDriveInput::VehicleSlot = nullptr; }

    /// A bus from a template description at a spawn point (world metres, yaw degrees), on flat
    /// open ground.
    Engine::VehicleBody& Spawn(const char* description = CITY_BUS, glm::vec3 position = {},
                               float yaw = 0.0f) {
        templates.emplace_back("templates/buses/Test", "Test.json", nlohmann::json::parse(description));
        auto& object = Engine::ObjectBuilder::Instantiate(world, templates.back(), nullptr);
        object.GetTransform().SetPosition(position);
        object.GetTransform().SetEulerAngles({0.0f, yaw, 0.0f});
        // Each spawn replaces these two pointers, so the helpers below act on the newest bus.
        bus = object.GetComponent<Engine::VehicleBody>();
        body = object.GetComponent<Engine::Rigidbody>();
        return *bus;
    }

    void Hold(Key key) { input.KeyDown(key); }
    void Release(Key key) { input.KeyUp(key); }
    void ReleaseAll() { input.ReleaseAll(); }

    /// Runs frames until `done` holds (checked after each frame) or `limit` seconds have
    /// passed; returns the seconds run.
    double RunUntil(const std::function<bool()>& done, double limit = 60.0) {
        double t = 0.0;
        // If `done` already holds, no frame runs and the result is 0. Reaching the limit is not an
        // error here, so callers check the time or the state themselves.
        while (t < limit && !done()) {
            Step();
            t += FRAME;
        }
        return t;
    }

    /// Drives forward with the throttle held until the bus does `speed` m/s, then lets go.
    void DriveUpTo(float speed) {
        Hold(Key::W);
        // The speed is looked at between frames, so the bus ends at or slightly above the one
        // asked for.
        RunUntil([&] { return bus->ForwardSpeed() >= speed; });
        Release(Key::W);
    }

    /// The bus's speed sideways at a point along its axis (local z, metres): how fast that
    /// point slides, m/s.
    float SidewaysSpeedAt(float localZ) const {
        glm::vec3 point = body->Position() + body->Forward() * localZ;
        // atan2(x, z) gives yaw 0 for a bus facing +z and 90° for one facing +x. The point's
        // velocity includes the part due to turning, so the result differs along the bus while it
        // yaws.
        glm::vec3 right =
            Engine::FromPlane(Engine::YawRight(std::atan2(body->Forward().x, body->Forward().z)));
        return glm::dot(body->PointVelocity(point), right);
    }

    Engine::InputState input;
    // A deque keeps the earlier templates in place when a test spawns another bus, so references
    // to them stay valid.
    std::deque<Engine::ObjectTemplate> templates;
    Engine::VehicleBody* bus = nullptr;
    Engine::Rigidbody* body = nullptr;
};

// The first test is the tutorial: spawn a bus, hold the throttle, and it drives off along its
// own forward axis.
TEST_F(VehicleBodyTest, HoldingTheThrottleDrivesTheBusAlongItsForwardAxis) {
    Spawn(CITY_BUS, {10.0f, 0.0f, 0.0f}, 90.0f);
    Hold(Key::W);
    RunFor(3.0);

    // Engine force over mass is 22500 / 12000, about 1.9 m/s², so 3 s give at most 5.6 m/s; the
    // bound leaves room for losses.
    EXPECT_GT(bus->ForwardSpeed(), 4.0f);
    EXPECT_FLOAT_EQ(bus->Throttle(), 1.0f);
    glm::vec3 p = bus->GetTransform().Position();
    EXPECT_GT(p.x, 15.0f); // heading +x at yaw 90°
    EXPECT_NEAR(p.z, 0.0f, 1e-3f);
    EXPECT_NEAR(bus->GetTransform().EulerAngles().y, 90.0f, 1e-2f);
}

TEST_F(VehicleBodyTest, EachBusAcceleratesAndTurnsLikeOne) {
    struct Case {
        const char* Name;
        const char* Description;
        float MinAcceleration, MaxAcceleration; // m/s², from rest to 5 m/s
        float MinRadius, MaxRadius;             // m, path of the centre at full lock, 2 m/s
    };
    // Full engine force gives the city bus about 1.9 m/s² and the coach 23000 / 18000, about 1.3
    // m/s², both inside their ranges.
    const Case cases[] = {
        {"city bus", CITY_BUS, 1.5f, 2.0f, 10.0f, 12.0f},
        {"coach", COACH, 1.0f, 1.5f, 12.5f, 14.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // The offset is the case's index times 200 m, so the coach starts well away from where the
        // city bus drove.
        Spawn(c.Description, {0.0f, 0.0f, 200.0f * static_cast<float>(&c - cases)});
        Hold(Key::W);
        double t = RunUntil([&] { return bus->ForwardSpeed() >= 5.0f; });
        float acceleration = static_cast<float>(bus->ForwardSpeed() / t);
        EXPECT_GE(acceleration, c.MinAcceleration);
        EXPECT_LE(acceleration, c.MaxAcceleration);

        // Hold about 2 m/s with the touch pedal, as a driver would, at full right lock.
        ReleaseAll();
        Engine::MobileDriveInput touch;
        Engine::MobileDriveInput::VehicleSlot = &touch;
        touch.Steer = 1.0f;
        // An on-off governor, run before each physics step: 0.4 throttle below 2 m/s and none
        // above. A key could only give full throttle.
        body->BeforeStep.Add(
            [&touch, this](float) { touch.Forward = bus->ForwardSpeed() < 2.0f ? 0.4f : 0.0f; });
        // Full lock is reached in under a second (30° at 40 to 45°/s); the rest of the time lets
        // the bus settle into a steady circle.
        RunFor(20.0);
        float speed = glm::length(body->Velocity());
        // Speed over yaw rate is the radius of the centre's path. For the city bus, rolling
        // without slip gives 5.9 / tan 30° = 10.2 m at the rear axle, and about 10.5 m at the
        // centre 2.6 m ahead of it.
        float radius = speed / body->AngularVelocity();
        EXPECT_GE(radius, c.MinRadius);
        EXPECT_LE(radius, c.MaxRadius);
        EXPECT_NEAR(bus->SteerAngle(), bus->Tuning().MaxSteerAngle, 1e-3f);
        // At parking speed the tyres roll: the rear axle drifts sideways by less than half a
        // degree of slip (a tyre's elastic give), nowhere near sliding.
        EXPECT_LT(std::abs(SidewaysSpeedAt(bus->Tuning().RearAxle)), speed * std::tan(glm::radians(0.5f)));
        // `touch` ends with this iteration, and both the slot and the bus's step handler refer to
        // it, so the slot is cleared and the bus destroyed first.
        Engine::MobileDriveInput::VehicleSlot = nullptr;
        Engine::Destroy(bus->GetGameObject());
        Step();
    }
}

TEST_F(VehicleBodyTest, TopSpeedsAreGovernedForwardAndInReverse) {
    struct Case {
        Key Pedal;
        float Expected;
    };
    const Case cases[] = {{Key::W, 14.0f}, {Key::Up, 14.0f}, {Key::S, -4.0f}, {Key::Down, -4.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(Engine::KeyName(c.Pedal));
        Spawn();
        Hold(c.Pedal);
        // Even at full engine force 14 m/s takes about 7.5 s, so 40 s leave plenty of time for a
        // speed above the limit to show.
        RunFor(40.0);
        EXPECT_NEAR(bus->ForwardSpeed(), c.Expected, 0.3f);
        EXPECT_EQ(bus->IsReversing(), c.Expected < 0.0f);
        ReleaseAll();
        Engine::Destroy(bus->GetGameObject());
        Step();
    }
}

TEST_F(VehicleBodyTest, TheOtherPedalBrakesFirstThenChangesDirection) {
    struct Case {
        const char* Name;
        Key First;
        float Speed;
        Key Then;
        float MinDeceleration, MaxDeceleration; // m/s²
        float After;                            // speed 5 s after stopping: driving the other way
    };
    // Speeds are signed, negative in reverse, and -3.5 lies within the reverse limit of 4 so that
    // it can be reached. A brake force of 58000 on 12000 kg is about 4.8 m/s², inside the range in
    // both directions.
    const Case cases[] = {
        {"brake while driving", Key::W, 10.0f, Key::S, 4.0f, 6.0f, -3.0f},
        {"throttle while reversing", Key::S, -3.5f, Key::W, 4.0f, 6.0f, 5.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Spawn();
        Hold(c.First);
        RunUntil([&] { return std::abs(bus->ForwardSpeed()) >= std::abs(c.Speed); });
        Release(c.First);
        Hold(c.Then);
        float from = bus->ForwardSpeed();
        // The change of sign ends the run too, in case the bus passes through standstill between
        // two checks.
        double t = RunUntil([&] {
            return std::abs(bus->ForwardSpeed()) < 0.2f || (bus->ForwardSpeed() > 0.0f) != (from > 0.0f);
        });
        // Read at the moment of stopping, while the held pedal still counts as the brake; in the 5
        // s that follow, the same pedal drives the bus the other way.
        EXPECT_TRUE(bus->IsBraking());
        float deceleration = static_cast<float>((std::abs(from) - std::abs(bus->ForwardSpeed())) / t);
        EXPECT_GE(deceleration, c.MinDeceleration);
        EXPECT_LE(deceleration, c.MaxDeceleration);
        RunFor(5.0);
        if (c.After < 0.0f) {
            EXPECT_LT(bus->ForwardSpeed(), c.After);
        } else {
            EXPECT_GT(bus->ForwardSpeed(), c.After);
        }
        ReleaseAll();
        Engine::Destroy(bus->GetGameObject());
        Step();
    }
}

TEST_F(VehicleBodyTest, WithNoPedalHeldTheBusComesToRestAndDoesNotCreep) {
    Spawn();
    DriveUpTo(3.0f);
    Hold(Key::D); // steering alone is no reason to move

    // A bus that never stops makes this return the 10 s limit, which then fails the check against
    // 6.
    double t = RunUntil([&] { return std::abs(bus->ForwardSpeed()) < 0.01f; }, 10.0);
    EXPECT_LT(t, 6.0);
    // Steering stays held from here on, so any creep would show as a change of place or of yaw.
    glm::vec3 stopped = bus->GetTransform().Position();
    float yaw = bus->GetTransform().EulerAngles().y;
    RunFor(5.0);
    EXPECT_LT(glm::length(body->Velocity()), 0.01f);
    EXPECT_LT(glm::length(bus->GetTransform().Position() - stopped), 1e-3f);
    EXPECT_NEAR(bus->GetTransform().EulerAngles().y, yaw, 1e-2f);
    // The standing bus is held by its brakes although no pedal is down.
    EXPECT_TRUE(bus->IsBraking());
}

TEST_F(VehicleBodyTest, SteeringRightTurnsTheBusTowardsPlusXAtTheSteeringRate) {
    Spawn();
    DriveUpTo(3.0f);
    Hold(Key::D);
    // The throttle keeps the bus rolling, since turned wheels change its heading only while it
    // moves.
    Hold(Key::W);
    RunFor(0.2);
    // 45°/s for a fifth of a second.
    EXPECT_NEAR(bus->SteerAngle(), 9.0f, 1.0f);
    EXPECT_FLOAT_EQ(bus->SteerInput(), 1.0f);
    RunFor(2.0);
    EXPECT_GT(body->AngularVelocity(), 0.1f);
    EXPECT_GT(bus->GetTransform().Position().x, 0.5f);

    // Let go and the wheels come back to centre at the same rate.
    Release(Key::D);
    // From at most 30° at 45°/s the wheels need no more than 0.67 s. They have to stop at exactly
    // 0, without swinging past it.
    RunFor(1.0);
    EXPECT_FLOAT_EQ(bus->SteerAngle(), 0.0f);
}

TEST_F(VehicleBodyTest, AtSpeedTheLockShrinksSoTheBusDoesNotSpin) {
    Spawn();
    Hold(Key::W);
    RunUntil([&] { return bus->ForwardSpeed() >= 13.0f; });
    Hold(Key::A);
    RunFor(4.0);

    float speed = bus->ForwardSpeed();
    // Speed times yaw rate is the sideways acceleration, which the tuning limits to 4 m/s²; the
    // check allows a little over that. At 13 m/s such a curve needs a steering angle of about
    // atan(5.9 × 4 / 169) = 8°, hence the bound of 10° instead of the full 30°.
    float lateral = speed * std::abs(body->AngularVelocity());
    EXPECT_LT(bus->SteerAngle(), -1.0f);
    EXPECT_GT(bus->SteerAngle(), -10.0f);
    EXPECT_LT(lateral, 4.5f);
    // Hardly any sideways speed at the body's own position means that the bus still travels where
    // it points.
    EXPECT_LT(std::abs(SidewaysSpeedAt(0.0f)), 0.5f);
    EXPECT_GT(speed, 10.0f);
}

TEST_F(VehicleBodyTest, ADisabledBusIgnoresItsDriverAndBrakesToRest) {
    Spawn();
    DriveUpTo(8.0f);
    // Disabled while moving and before the keys go down, so neither the throttle nor the steering
    // may get through.
    bus->SetEnabled(false);
    Hold(Key::W);
    Hold(Key::D);

    // Stopping from 8 m/s within 2.5 s takes more than 3.2 m/s². Engine braking alone gives about
    // 0.4, so the brakes must be on.
    double t = RunUntil([&] { return bus->ForwardSpeed() < 0.01f; }, 5.0);
    EXPECT_LT(t, 2.5);
    glm::vec3 stopped = bus->GetTransform().Position();
    RunFor(3.0);
    EXPECT_LT(glm::length(bus->GetTransform().Position() - stopped), 1e-3f);
    EXPECT_FLOAT_EQ(bus->Throttle(), 0.0f);
    EXPECT_FLOAT_EQ(bus->SteerAngle(), 0.0f);

    // The keys are still held, so the bus has to pull away again without a new key press.
    bus->SetEnabled(true);
    RunFor(1.0);
    EXPECT_GT(bus->ForwardSpeed(), 0.5f);
}

TEST_F(VehicleBodyTest, TheHandbrakeStopsTheBusAndKeepsTheThrottleFromPulling) {
    Spawn();
    DriveUpTo(8.0f);
    Hold(Key::Space);
    Hold(Key::W);

    // The handbrake's 40000 on 12000 kg is about 3.3 m/s², which stops the bus in roughly 2.4 s.
    // With the engine pulling against it the stop would take about 5.5 s and miss the limit.
    double t = RunUntil([&] { return bus->ForwardSpeed() < 0.01f; }, 5.0);
    EXPECT_LT(t, 3.0);
    EXPECT_TRUE(bus->Handbrake());
    EXPECT_TRUE(bus->IsBraking());
    // The throttle is still down, so this also shows that it can't move a bus standing on its
    // handbrake.
    RunFor(2.0);
    EXPECT_LT(std::abs(bus->ForwardSpeed()), 0.01f);
}

TEST_F(VehicleBodyTest, TouchAndKeyboardInputCombine) {
    Spawn();
    Engine::MobileDriveInput touch;
    Engine::MobileDriveInput::VehicleSlot = &touch;
    touch.Forward = 0.5f;
    touch.Steer = -0.25f;
    Hold(Key::D);
    // Steering from the two sources adds up: 1 from the key and -0.25 from touch make 0.75.
    Tick(2);
    EXPECT_FLOAT_EQ(bus->Throttle(), 0.5f);
    EXPECT_FLOAT_EQ(bus->SteerInput(), 0.75f);

    // Touch still asks for half throttle; together with the key's full throttle the result stays
    // at 1, the top of the range.
    Hold(Key::W);
    touch.Steer = 3.0f; // out of range: clamped
    Tick();
    EXPECT_FLOAT_EQ(bus->Throttle(), 1.0f);
    EXPECT_FLOAT_EQ(bus->SteerInput(), 1.0f);
}

TEST_F(VehicleBodyTest, ABusWithoutADynamicRigidbodyOrWithABrokenTuningFailsClearly) {
    auto& plain = Make("Plain");
    EXPECT_THROW(
        {
            try {
                plain.AddComponent<Engine::VehicleBody>();
            } catch (const std::logic_error& e) {
                EXPECT_STREQ(e.what(), "VehicleBody on 'Plain' needs a Rigidbody on the same object");
                // Thrown on so that the enclosing EXPECT_THROW sees it; the text and the type are
                // both checked this way.
                throw;
            }
        },
        std::logic_error);

    std::string broken = CITY_BUS;
    // 16 is the length of the text being replaced, which has to match the template's spacing
    // exactly. The new 3.5 puts the rear axle ahead of the front one at 3.3.
    broken.replace(broken.find("\"RearAxle\": -2.6"), 16, "\"RearAxle\": 3.5");
    try {
        Spawn(broken.c_str());
        ADD_FAILURE() << "a rear axle ahead of the front one was accepted";
    } catch (const Engine::AssetError& e) {
        // Index 2 is the VehicleBody, third in the component list. The error names FrontAxle,
        // although RearAxle is the value changed here.
        EXPECT_EQ(e.Pointer, "/object/components/2/fields/FrontAxle");
    }
}

} // namespace
} // namespace VehicleTest
