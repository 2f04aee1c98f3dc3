// The shipped buses as they drive: the articulated bus's two halves, its hinge, what its rear
// half touches, and how the three buses differ at the wheel.
#include "gameplay/GameplayFixture.hpp"
#include "gameplay/ParkingPlace.hpp"
#include "gameplay/vehicle/ParkingSensor.hpp"
#include "platform/engine/Transform.hpp"
#include "platform/physics/HingeJoint.hpp"
#include "platform/physics/PlanePose.hpp"
#include "platform/vehicle/MobileDriveInput.hpp"
#include "platform/vehicle/TrailerAxle.hpp"
#include "platform/vehicle/VehicleBody.hpp"
#include "platform/vehicle/VehicleCameraRig.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <fstream>

namespace GameplayTest {
namespace {

/// A shipped bus template's object description, its parking sensor without its sounds (they
/// have no say in how the bus drives or what the sensor measures).
std::string ShippedBus(const std::string& name) {
    std::ifstream in(std::string(BUSBAY_SOURCE_ASSETS) + "/templates/buses/" + name + ".json");
    nlohmann::json object = nlohmann::json::parse(in)["object"];
    for (auto& component : object["components"]) {
        if (component["type"] == "ParkingSensor") {
            for (const char* sound : {"_beep", "_tone", "_outputGroup"}) {
                component["fields"].erase(sound);
            }
        }
    }
    return object.dump();
}

class ArticulatedBusTest : public GameplayFixture {
protected:
    ArticulatedBusTest() { StartPhysics(); }

    Engine::VehicleBody& Spawn(const std::string& name, glm::vec3 position = {}, float yaw = 0.0f) {
        Engine::GameObject& object = Build(ShippedBus(name));
        object.GetTransform().SetPosition(position);
        object.GetTransform().SetEulerAngles({0.0f, yaw, 0.0f});
        bus = object.GetComponent<Engine::VehicleBody>();
        bus->SetDirectInput(&pedals);
        rear = object.GetComponentInChildren<Engine::TrailerAxle>();
        return *bus;
    }
    Engine::HingeJoint& Hinge() const { return *rear->Hinge(); }

    Engine::MobileDriveInput pedals;
    Engine::VehicleBody* bus = nullptr;
    Engine::TrailerAxle* rear = nullptr;
};

TEST_F(ArticulatedBusTest, TheRearFollowsLikeATrailerAndTheHingeHoldsItsLimit) {
    Spawn("ArticulatedBus");
    ASSERT_NE(rear, nullptr);
    const float limit = Hinge().MaxAngle();
    // Full lock to the right at a crawl: the front turns right of the rear, so the rear stands
    // turned left of the front (a negative angle), settling inside the limit.
    pedals.Steer = 1.0f;
    float widest = 0.0f;
    for (int i = 0; i < 20 * 60; ++i) {
        pedals.Forward = bus->ForwardSpeed() < 2.0f ? 0.5f : 0.0f;
        Step();
        widest = std::max(widest, std::abs(Hinge().Angle()));
    }
    EXPECT_LT(Hinge().Angle(), -10.0f);
    EXPECT_LE(widest, limit + 0.5f);
    // Shoved hard sideways at its tail the rear folds no further than the limit.
    auto* rearBody = rear->GetGameObject().GetComponent<Engine::Rigidbody>();
    rearBody->BeforeStep.Add([rearBody](float) {
        rearBody->AddForceAtPosition(rearBody->GetTransform().Right() * -400000.0f,
                                     rearBody->Position() - rearBody->Forward() * 3.0f);
    });
    pedals = {};
    for (int i = 0; i < 3 * 60; ++i) {
        Step();
        widest = std::max(widest, std::abs(Hinge().Angle()));
    }
    EXPECT_LE(widest, limit + 0.5f);
    EXPECT_GT(widest, limit - 5.0f);
}

TEST_F(ArticulatedBusTest, BackingUpTheRearIsPulledStraightBehindTheFront) {
    Spawn("ArticulatedBus");
    pedals.Steer = 1.0f;
    pedals.Forward = 0.5f;
    RunFor(6.0);
    ASSERT_LT(Hinge().Angle(), -10.0f);
    // Stop, straighten the wheel, and back up.
    pedals = {};
    RunFor(3.0);
    pedals.Backward = 0.6f;
    RunFor(6.0);
    ASSERT_TRUE(bus->IsReversing());
    EXPECT_LT(bus->ForwardSpeed(), -0.5f);
    EXPECT_LT(std::abs(Hinge().Angle()), 3.0f);
}

TEST_F(ArticulatedBusTest, TheRearHalfHittingAnObstacleCostsAStar) {
    SetCooldown(3.0);
    // A wall 3 m behind the bus's tail (the bus is 18 m long, its front half's origin 5.4 m
    // behind the nose).
    Build(R"({"name":"Wall","transform":{"position":[0,0,-15.6]},
              "components":[{"type":"BoxCollider","fields":{"Size":[6,0.5]}},{"type":"CollisionDetector"}]})");
    Spawn("ArticulatedBus");
    pedals.Backward = 0.5f;
    RunFor(6.0);
    EXPECT_EQ(playerCollided, 1);
    // The front half never came near it.
    EXPECT_GT(bus->GetTransform().Position().z, -15.6f + 5.4f + 1.0f);
}

TEST_F(ArticulatedBusTest, TheCameraFollowsTheFrontHalf) {
    // The level hands the rig the spawned bus: the object of its VehicleBody, the front half.
    Spawn("ArticulatedBus");
    auto& rig = world.CreateGameObject("Camera").AddComponent<Engine::VehicleCameraRig>();
    rig.SetMode(Engine::CameraMode::AttachTo);
    rig.SetTarget(&bus->GetTransform());
    pedals.Steer = 1.0f;
    pedals.Forward = 0.5f;
    RunFor(8.0);
    ASSERT_LT(Hinge().Angle(), -10.0f);
    // Locked behind and above the front half, whatever the rear does.
    const Engine::Transform& front = bus->GetTransform();
    glm::vec3 expected = front.Position() - front.Forward() * rig.Tuning().AttachTo.Distance;
    glm::vec3 view = rig.GetTransform().Position();
    EXPECT_NEAR(view.x, expected.x, 0.05f);
    EXPECT_NEAR(view.z, expected.z, 0.05f);
}

TEST_F(ArticulatedBusTest, BackingUpTheSensorMeasuresFromTheRearHalfsBumper) {
    // A wall 2 m behind the tail, which is 12.6 m behind the front half's origin.
    Build(R"({"name":"Wall","transform":{"position":[0,0,-14.85]},
              "components":[{"type":"BoxCollider","fields":{"Size":[6,0.5]}}]})");
    Spawn("ArticulatedBus");
    auto& sensor = Get<Gameplay::Vehicle::ParkingSensor>(bus->GetGameObject());
    pedals.Backward = 0.3f;
    RunFor(1.0);
    ASSERT_TRUE(bus->IsReversing());
    ASSERT_LT(bus->ForwardSpeed(), -0.1f);
    float tail = rear->GetTransform().Position().z - 3.3f;
    EXPECT_NEAR(sensor.Distance(), tail - (-14.6f), 0.05f);
    // The corner it shows is the rear half's, seen from the front.
    EXPECT_NEAR(sensor.NearestCorner().y, -12.6f, 0.05f);
    EXPECT_NEAR(std::abs(sensor.NearestCorner().x), 1.275f, 0.05f);
}

TEST_F(ArticulatedBusTest, BackingUpItTurnsAsWideAndAboutThePointItsTemplateTellsTheAutopilot) {
    // In reverse the rear axle's tyres push back against the turn: the bus turns wider than its
    // front's wheelbase says, about a point behind the front's rear axle. The autopilot plans and
    // steers with the template's two figures, so they must stay what the physics drives.
    struct Case {
        float Steer;
        float Speed; // m/s, as fast as the autopilot backs up at that lock
    };
    const Case cases[] = {{1.0f, 0.8f}, {0.5f, 1.3f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Steer);
        Engine::VehicleBody& spawned = Spawn("ArticulatedBus");
        auto* body = spawned.GetGameObject().GetComponent<Engine::Rigidbody>();
        pedals.Steer = c.Steer;
        body->BeforeStep.Add([this, c](float) {
            pedals.Backward = std::clamp((c.Speed + bus->ForwardSpeed()) * 3.0f + 0.3f, 0.0f, 1.0f);
        });
        // The front's rear axle: where it is, which way the front points.
        auto axle = [&] {
            const Engine::Transform& t = spawned.GetTransform();
            return std::pair{Engine::ToPlane(t.Position()) +
                                 Engine::ToPlane(t.Forward()) * spawned.Tuning().RearAxle,
                             Engine::YawOf(t.Rotation())};
        };
        RunFor(10.0);
        ASSERT_TRUE(spawned.IsReversing());
        auto [from, fromYaw] = axle();
        double metres = 0.0, turned = 0.0;
        for (int i = 0; i < 8 * 60; ++i) {
            Step();
            auto [at, yaw] = axle();
            metres += glm::length(at - from);
            turned += std::remainder(yaw - fromYaw, 2.0 * M_PI);
            from = at;
            fromYaw = yaw;
        }
        double wheels = glm::radians(spawned.SteerAngle());
        double curvature = std::abs(turned) / metres;
        EXPECT_NEAR(curvature / (std::tan(std::abs(wheels)) / spawned.Wheelbase()), rear->ReverseTurn(),
                    0.04);
        // The rear axle slides sideways as far as it lies ahead of the point turned about.
        const Engine::Transform& t = spawned.GetTransform();
        glm::vec2 velocity = Engine::ToPlane(body->PointVelocity(Engine::FromPlane(from)));
        glm::vec2 forward = Engine::ToPlane(t.Forward());
        double slip = std::atan2(std::abs(velocity.x * forward.y - velocity.y * forward.x),
                                 std::abs(glm::dot(velocity, forward)));
        EXPECT_NEAR(slip / curvature, rear->ReversePivot(), 0.25);
        Engine::Destroy(spawned.GetGameObject());
        Step();
    }
}

/// A 4 × 24 m bay at the origin facing +z whose 3 × 3 m front zone is 10 m ahead of its centre,
/// accepting 25 degrees off.
constexpr const char* LONG_BAY = R"({"name":"Bay",
      "components":[{"type":"BoxCollider","fields":{"IsTrigger":true,"Size":[4,24]}},
                    {"type":"ParkingPlace","fields":{"_frontBounds":[3,3],"_frontCenter":"FrontZone",
                                                     "_directionMinDot":0.9,"_mesh":"Marking"}}],
      "children":[{"name":"FrontZone","transform":{"position":[0,0,10]}},
                  {"name":"Marking","components":[{"type":"ShapeRenderer"}]}]})";

TEST_F(ArticulatedBusTest, TheBayIsNotPlacedWhileOnlyTheFrontStandsInIt) {
    struct Case {
        const char* Name;
        float FrontYaw; // the front half, degrees
        float Hinge;    // the rear half against it, degrees
        bool Placed;
    };
    const Case cases[] = {
        {"both halves lined up", 0.0f, 0.0f, true},
        {"a slight bend", 5.0f, -10.0f, true},
        {"the rear folded out", 0.0f, 40.0f, false},
        {"the front straight, the rear across", 10.0f, -45.0f, false},
    };
    auto& place = Get<Gameplay::ParkingPlace>(Build(LONG_BAY));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Engine::VehicleBody& spawned = Spawn("ArticulatedBus", {0.0f, 0.0f, 10.0f - 5.4f}, c.FrontYaw);
        // Fold the rear about the hinge (5.7 m behind the front half's origin; the rear's own
        // origin is 3.6 m behind the hinge).
        Engine::Transform& r = rear->GetTransform();
        float a = glm::radians(c.Hinge);
        r.SetLocalEulerAngles({0.0f, c.Hinge, 0.0f});
        r.SetLocalPosition({-3.6f * std::sin(a), 0.0f, -5.7f - 3.6f * std::cos(a)});
        RunFor(0.2);
        EXPECT_TRUE(place.FrontIsCorrect());
        EXPECT_EQ(place.CanBeParked(), c.Placed);
        Engine::Destroy(spawned.GetGameObject());
        RunFor(0.2);
    }
}

/// Drives a shipped bus on open ground and measures it: 0 to top speed, the turning circle at
/// full lock, and how far inside the front's track the tail runs on that circle.
struct Figures {
    double ToTopSpeed = 0.0;    // s, to 95 % of the governed top speed
    double TopSpeed = 0.0;      // m/s
    double TurningRadius = 0.0; // m, the front point's circle at full lock, 2 m/s
    double TailCutIn = 0.0;     // m, the front point's radius less the tail's
};

class BusFeelTest : public ArticulatedBusTest {
protected:
    Figures Measure(const std::string& name) {
        Figures f;
        Spawn(name);
        pedals.Forward = 1.0f;
        double t = 0.0;
        float top = bus->Tuning().MaxForwardSpeed;
        while (bus->ForwardSpeed() < 0.95f * top && t < 120.0) {
            Step();
            t += FRAME;
        }
        f.ToTopSpeed = t;
        f.TopSpeed = top;
        Engine::Destroy(bus->GetGameObject());
        Step();

        Spawn(name, {0.0f, 0.0f, 300.0f});
        pedals = {};
        pedals.Steer = 1.0f;
        auto* body = bus->GetGameObject().GetComponent<Engine::Rigidbody>();
        body->BeforeStep.Add([this](float) { pedals.Forward = bus->ForwardSpeed() < 2.0f ? 0.4f : 0.0f; });
        RunFor(25.0);
        // The circle's centre from the front half's motion: speed over turn rate, to its right.
        glm::vec3 velocity = body->Velocity();
        float omega = body->AngularVelocity();
        glm::vec3 right{velocity.z, 0.0f, -velocity.x};
        glm::vec3 centre = body->WorldCenterOfMass() + right / omega;
        glm::vec3 nose =
            body->Position() + body->Forward() * bus->GetTransform().Find("Front")->LocalPosition().z;
        Engine::Transform& tailObject = rear ? rear->GetTransform() : bus->GetTransform();
        // The rear half is 6.6 m long; a rigid bus's tail is as far behind its origin as its nose is ahead.
        float halfLength = rear ? 3.3f : bus->GetTransform().Find("Front")->LocalPosition().z;
        glm::vec3 tail = tailObject.Position() - tailObject.Forward() * halfLength;
        f.TurningRadius = glm::length(nose - centre);
        f.TailCutIn = f.TurningRadius - glm::length(tail - centre);
        Engine::Destroy(bus->GetGameObject());
        Step();
        return f;
    }
};

TEST_F(BusFeelTest, TheThreeBusesDriveDifferently) {
    Figures city = Measure("CityBus");
    Figures coach = Measure("Coach");
    Figures articulated = Measure("ArticulatedBus");
    for (const auto& [name, f] : {std::pair{"city", city}, {"coach", coach}, {"articulated", articulated}}) {
        std::printf("%-12s 0-top %.1f s  top %.1f m/s  radius %.1f m  tail cut-in %.2f m\n", name,
                    f.ToTopSpeed, f.TopSpeed, f.TurningRadius, f.TailCutIn);
    }
    // The articulated bus turns tightest, the coach widest.
    EXPECT_LT(articulated.TurningRadius, city.TurningRadius);
    EXPECT_LT(city.TurningRadius, coach.TurningRadius);
    // The city bus is the quickest off the mark; the articulated bus, heaviest for its engine,
    // is governed lowest.
    EXPECT_LT(city.ToTopSpeed, articulated.ToTopSpeed);
    EXPECT_LT(articulated.TopSpeed, city.TopSpeed);
    // The articulated bus's rear runs farther inside its front's circle than a rigid bus's tail.
    EXPECT_GT(articulated.TailCutIn, std::max(city.TailCutIn, coach.TailCutIn) + 0.5);
}

} // namespace
} // namespace GameplayTest
