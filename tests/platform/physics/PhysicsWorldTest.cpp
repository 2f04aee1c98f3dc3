/*
 * Exercises the plane simulation through small scenes: objects are built with the fixture's
 * helpers, the virtual clock is moved on by Tick or RunFor, and the results are read back from
 * bodies, transforms and the contact log. The scenes cover how poses pass between transform and
 * body, when colliders join or leave the simulation, mass and inertia, ray and box queries, and
 * loading components from JSON. Tick advances one 0.02 s step per frame, while RunFor uses 1/60 s
 * frames, so one second is 60 frames but 50 steps. Expected numbers depend on that difference.
 */
#include "platform/assets/AssetError.hpp"
#include "platform/assets/ObjectBuilder.hpp"
#include "platform/assets/ObjectTemplate.hpp"
#include "platform/engine/Time.hpp"
#include "platform/physics/PolygonCollider.hpp"

#include "platform/physics/PhysicsFixture.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstring>
#include <vector>

namespace PhysicsTest {
namespace {

using Engine::BodyType;

class PhysicsWorldTest : public PhysicsFixture {};

// The first test is also the tutorial: a body on the ground plane, pushed, writes its pose back.
TEST_F(PhysicsWorldTest, ADynamicBodyUnderForceMovesAndWritesBackItsPose) {
    // The height of 0.7 is off the ground plane on purpose: the simulation has no vertical axis,
    // so the write-back must keep y as it found it.
    auto& crate = Make("Crate", {0.0f, 0.7f, 0.0f});
    auto& body = AddBody(crate, 2.0f);
    AddBox(crate, {1.0f, 1.0f});
    Push(body, {4.0f, 0.0f, 0.0f}); // 2 m/s² along +x

    RunFor(1.0);

    // 50 steps of 0.02 s: v = 2 m/s; the step integrates velocity first, so x = a·t·(t + dt)/2.
    EXPECT_NEAR(body.Velocity().x, 2.0f, 1e-4f);
    // With a = 2, t = 1 and dt = 0.02 this is 2 · 1 · 1.02 / 2 = 1.02; moving before updating the
    // velocity would give 0.98 and fail.
    EXPECT_NEAR(crate.GetTransform().Position().x, 1.02f, 1e-3f);
    EXPECT_FLOAT_EQ(crate.GetTransform().Position().y, 0.7f);
    EXPECT_NEAR(crate.GetTransform().Position().z, 0.0f, 1e-6f);
    EXPECT_FLOAT_EQ(body.Velocity().y, 0.0f);
}

TEST_F(PhysicsWorldTest, PositiveYawTurnsForwardTowardsPlusXInBothDirectionsOfTheMapping) {
    // Transform → body: a body made at yaw 90° heads along +x.
    auto& turned = Make("Turned", {}, 90.0f);
    auto& turnedBody = AddBody(turned);
    // Read before any step has run, so the heading has to come from the transform and not from a
    // later write-back.
    glm::vec3 forward = turnedBody.Forward();
    EXPECT_NEAR(forward.x, 1.0f, 1e-6f);
    EXPECT_NEAR(forward.z, 0.0f, 1e-6f);

    // Body → transform: a positive angular velocity grows the transform's yaw.
    auto& spinner = Make("Spinner", {10.0f, 0.0f, 0.0f});
    auto& spin = AddBody(spinner);
    AddBox(spinner, {1.0f, 1.0f});
    // Radians per second, while transforms speak degrees: after one second the yaw is 0.5 rad,
    // about 28.65°.
    spin.SetAngularVelocity(0.5f);
    RunFor(1.0);
    EXPECT_NEAR(spin.AngularVelocity(), 0.5f, 1e-6f);
    EXPECT_NEAR(spinner.GetTransform().EulerAngles().y, glm::degrees(0.5f), 1e-2f);

    // A point ahead of a turning body moves towards +x, as ω × r says for ω about +y.
    glm::vec3 ahead = spin.Position() + spin.Forward();
    // The body has already turned, so the velocity of the point ahead lies along its present
    // right, not along world +x. With a lever of 1 m the speed is 0.5 · 1 = 0.5 m/s; its world x
    // part alone would be only about 0.44.
    glm::vec3 right = spinner.GetTransform().Right();
    EXPECT_NEAR(glm::dot(spin.PointVelocity(ahead), right), 0.5f, 1e-4f);
}

TEST_F(PhysicsWorldTest, AChildColliderSitsWhereItsObjectIsRelativeToTheBody) {
    // A bus heading +x with a bumper 2 m ahead of it: the bumper is at world x = 2.
    auto& bus = Make("Bus", {}, 90.0f);
    AddBody(bus);
    auto& bumper = Make("Bumper", {}, 0.0f, &bus);
    bumper.GetTransform().SetLocalPosition({0.0f, 0.0f, 2.0f});
    AddBox(bumper, {0.4f, 0.4f});
    auto& sensor = Make("Sensor", {2.0f, 0.0f, 0.0f});
    AddBox(sensor, {0.2f, 0.2f}, true);
    // This trigger stands where the bumper would be if the bus's yaw were ignored, at world z = 2.
    // The exact comparison of the log below therefore fails on a wrong rotation as well as on a
    // missing contact.
    auto& elsewhere = Make("Elsewhere", {0.0f, 0.0f, 2.0f});
    AddBox(elsewhere, {0.2f, 0.2f}, true);
    AddProbe(sensor);
    AddProbe(elsewhere);

    Tick();

    EXPECT_EQ(Take(), CallLog{"Sensor:Enter:Bumper"});
}

TEST_F(PhysicsWorldTest, GameCodeMovingATransformTeleportsItsBody) {
    auto& crate = Make("Crate");
    auto& body = AddBody(crate);
    AddBox(crate, {1.0f, 1.0f});
    body.SetVelocity({1.0f, 0.0f, 0.0f});
    Tick();

    // The first tick has already carried the crate to x = 0.02. The new position must replace that
    // pose rather than add to it, and the next step then gives 5 + 1 · 0.02 = 5.02. Velocity is in
    // world axes, so the 45° turn does not bend it and z stays at -3.
    crate.GetTransform().SetPosition({5.0f, 0.0f, -3.0f});
    crate.GetTransform().SetEulerAngles({0.0f, 45.0f, 0.0f});
    Tick();

    // Put where the transform was, then moved on by one step of its (kept) velocity.
    EXPECT_NEAR(body.Position().x, 5.02f, 1e-4f);
    EXPECT_NEAR(body.Position().z, -3.0f, 1e-4f);
    EXPECT_NEAR(glm::degrees(std::atan2(body.Forward().x, body.Forward().z)), 45.0f, 1e-3f);
}

TEST_F(PhysicsWorldTest, AStaticColliderFollowsItsTransformWhenMoved) {
    // A barrier with no rigid body, lowered onto a parked bus by game code.
    auto& bus = Make("Bus");
    AddBody(bus);
    AddBox(bus, {2.0f, 2.0f});
    auto& barrier = Make("Barrier", {0.0f, 0.0f, 10.0f});
    AddBox(barrier, {4.0f, 0.5f}, true);
    AddProbe(barrier);
    // The barrier's near edge is at z = 9.75 and the bus ends at z = 1, so these steps must stay
    // silent. An entry logged later can then only come from the move, which puts the barrier at z
    // 0.25..0.75, inside the bus.
    Tick(10);
    ASSERT_TRUE(Take().empty());

    barrier.GetTransform().SetPosition({0.0f, 0.0f, 0.5f});
    Tick();

    EXPECT_EQ(Take(), CallLog{"Barrier:Enter:Bus"});
}

TEST_F(PhysicsWorldTest, NothingMovesAtTimeScaleZero) {
    auto& crate = Make("Crate");
    auto& body = AddBody(crate);
    AddBox(crate, {1.0f, 1.0f});
    int steps = 0;
    body.BeforeStep.Add([&steps](float) { ++steps; });
    body.SetVelocity({3.0f, 0.0f, 0.0f});

    // The time scale is set through a static call, not on this world, so it has to be put back to
    // 1 for the second half and for whatever runs afterwards.
    Engine::Time::SetTimeScale(0.0f);
    RunFor(1.0);
    EXPECT_EQ(steps, 0);
    EXPECT_FLOAT_EQ(crate.GetTransform().Position().x, 0.0f);

    Engine::Time::SetTimeScale(1.0f);
    RunFor(1.0);
    // Exactly 50, not 100: the second that passed at scale zero must not be saved up and caught up
    // on later. The distance is 50 · 0.02 · 3 = 3 m, and the tolerance of 0.05 is less than the
    // 0.06 m of a single step.
    EXPECT_EQ(steps, 50);
    EXPECT_NEAR(crate.GetTransform().Position().x, 3.0f, 0.05f);
}

/// Three crates shoved into one another and into a wall for three seconds; every pose after
/// every frame, as raw floats.
std::vector<float> RunPileUp() {
    // Each run builds its own clock, world and physics, so no state is carried from one run to the
    // next. The order matters: the world refers to the clock and the physics to the world, and
    // they are destroyed in reverse.
    Engine::VirtualClock clock;
    Engine::World world(clock);
    Engine::PhysicsWorld physics(world);
    auto& wall = world.CreateGameObject("Wall");
    wall.GetTransform().SetPosition({0.0f, 0.0f, 8.0f});
    wall.AddComponent<Engine::BoxCollider>().SetSize({20.0f, 1.0f});
    std::vector<Engine::Rigidbody*> bodies;
    for (int i = 0; i < 3; ++i) {
        auto& crate = world.CreateGameObject("Crate" + std::to_string(i));
        crate.GetTransform().SetPosition({0.3f * static_cast<float>(i), 0.0f, -2.0f * static_cast<float>(i)});
        crate.GetTransform().SetEulerAngles({0.0f, 17.0f * static_cast<float>(i), 0.0f});
        auto& body = crate.AddComponent<Engine::Rigidbody>();
        body.SetMass(50.0f + 10.0f * static_cast<float>(i));
        if (i == 1) {
            crate.AddComponent<Engine::CircleCollider>().SetRadius(0.6f);
        } else {
            crate.AddComponent<Engine::BoxCollider>().SetSize({1.0f, 1.5f});
        }
        // The loop counter is captured by value because it is gone when the steps run; the body is
        // a component of an object in the world and outlives the loop. The push acts 0.2 m to the
        // +x side of the centre, so its 400 N along +z also give a torque of -80 N·m, which makes
        // the crates spin as they pile up.
        body.BeforeStep.Add([&body, i](float) {
            body.AddForceAtPosition({20.0f * static_cast<float>(i), 0.0f, 400.0f},
                                    body.Position() + glm::vec3(0.2f, 0.0f, 0.0f));
        });
        bodies.push_back(&body);
    }
    // Laid out as x, z, angular velocity for one body after another, frame by frame: 180 · 3 · 3 =
    // 1620 floats. The caller counts from the end, where the last but one is the final z of the
    // third crate, which started at z = -4.
    std::vector<float> poses;
    for (int frame = 0; frame < 180; ++frame) {
        clock.Advance(1.0 / 60.0);
        world.Step();
        for (auto* body : bodies) {
            glm::vec3 p = body->GetTransform().Position();
            poses.insert(poses.end(), {p.x, p.z, body->AngularVelocity()});
        }
    }
    return poses;
}

TEST_F(PhysicsWorldTest, TwoRunsOfTheSameSceneAreBitIdentical) {
    std::vector<float> first = RunPileUp();
    std::vector<float> second = RunPileUp();
    // The sizes must agree before the bytes are compared, or memcmp would read past the shorter
    // buffer. Comparing bytes is stricter than comparing floats: it also tells 0 from -0.
    ASSERT_EQ(first.size(), second.size());
    // Bitwise: not one float may differ.
    EXPECT_EQ(0, std::memcmp(first.data(), second.data(), first.size() * sizeof(float)));
    // And the run did something: the crates moved and hit the wall.
    EXPECT_GT(first[first.size() - 2], 4.0f);
}

TEST_F(PhysicsWorldTest, TheAuthoredMassHoldsWhateverTheShapesWhichShapeTheInertia) {
    struct Case {
        glm::vec2 Size;
        glm::vec3 Scale;
        float Density;
        float Inertia; // m (w² + d²) / 12 of the scaled box
    };
    // The first two cases differ only in density and expect the same inertia, 10 · 20 / 12 ≈
    // 16.67, since the shapes' mass is scaled to the authored one. In the third, the 1 × 1 box
    // becomes 2 wide and 3 deep; the vertical scale of 5 must not count.
    const Case cases[] = {
        {{2.0f, 4.0f}, {1.0f, 1.0f, 1.0f}, 1.0f, 10.0f * (4.0f + 16.0f) / 12.0f},
        {{2.0f, 4.0f}, {1.0f, 1.0f, 1.0f}, 25.0f, 10.0f * (4.0f + 16.0f) / 12.0f},
        {{1.0f, 1.0f}, {2.0f, 5.0f, 3.0f}, 1.0f, 10.0f * (4.0f + 9.0f) / 12.0f},
    };
    for (const Case& c : cases) {
        auto& crate = Make("Crate");
        crate.GetTransform().SetLocalScale(c.Scale);
        auto& body = AddBody(crate, 10.0f);
        AddBox(crate, c.Size).SetDensity(c.Density);
        Tick();
        EXPECT_FLOAT_EQ(body.Mass(), 10.0f);
        EXPECT_NEAR(body.Inertia(), c.Inertia, 1e-3f) << c.Size.x << "x" << c.Size.y;
        // A push of 10 N accelerates it at 1 m/s² whatever its size.
        body.SetVelocity({});
        body.AddForce({10.0f, 0.0f, 0.0f});
        // One step only, so the expected speed is 1 m/s² · 0.02 s = 0.02 m/s.
        Tick();
        EXPECT_NEAR(body.Velocity().x, 0.02f, 1e-5f);
        // The next crate is made at the same spot. The tick after the destruction lets this one
        // leave first, so that the two do not overlap and disturb the measured push.
        Engine::Destroy(crate);
        Tick();
    }
}

TEST_F(PhysicsWorldTest, ADisabledRigidbodyTakesItsCollidersOutUntilEnabledAgain) {
    auto& crate = Make("Crate");
    auto& body = AddBody(crate);
    auto& box = AddBox(crate, {1.0f, 1.0f});
    Tick();
    ASSERT_TRUE(box.IsInSimulation());
    EXPECT_EQ(physics.BodyCount(), 1);

    body.SetEnabled(false);
    Tick();
    // The collider must not fall back to a static body of its own while its Rigidbody is merely
    // disabled, hence a body count of zero; a static body is for objects without a Rigidbody.
    EXPECT_FALSE(box.IsInSimulation());
    EXPECT_EQ(physics.BodyCount(), 0);

    body.SetEnabled(true);
    Tick();
    EXPECT_TRUE(box.IsInSimulation());
    EXPECT_EQ(physics.BodyCount(), 1);
}

TEST_F(PhysicsWorldTest, AColliderWithoutABodyGetsAStaticOneAndMovesOntoARigidbodyAddedLater) {
    auto& crate = Make("Crate");
    auto& box = AddBox(crate, {1.0f, 1.0f});
    Tick();
    ASSERT_TRUE(box.IsInSimulation());
    EXPECT_EQ(box.AttachedRigidbody(), nullptr);
    EXPECT_EQ(physics.BodyCount(), 1);

    auto& body = AddBody(crate, 3.0f);
    body.SetVelocity({1.0f, 0.0f, 0.0f});
    Tick(3);
    EXPECT_EQ(box.AttachedRigidbody(), &body);
    // Still one: the static body is replaced by the Rigidbody's, not left standing beside it.
    EXPECT_EQ(physics.BodyCount(), 1);
    EXPECT_GT(crate.GetTransform().Position().x, 0.0f);
}

TEST_F(PhysicsWorldTest, ComponentsActiveBeforeThePhysicsWorldExistedJoinIt) {
    Engine::VirtualClock otherClock;
    Engine::World other(otherClock);
    auto& crate = other.CreateGameObject("Crate");
    auto& body = crate.AddComponent<Engine::Rigidbody>();
    auto& box = crate.AddComponent<Engine::BoxCollider>();
    // `physics` of the fixture belongs to the fixture's world; this world has none yet.
    {
        // The inner scope ends the physics world while the object and its components live on. The
        // body has to be released at that point, which the check after the scope confirms.
        Engine::PhysicsWorld late(other);
        body.SetVelocity({1.0f, 0.0f, 0.0f});
        otherClock.Advance(0.1);
        other.Step();
        EXPECT_TRUE(box.IsInSimulation());
        EXPECT_GT(crate.GetTransform().Position().x, 0.0f);
    }
    EXPECT_FALSE(body.IsSimulated());
}

TEST_F(PhysicsWorldTest, ABusInstantiatedFromATemplateStartsAtItsSpawnPoseWithItsAuthoredFields) {
    Engine::ObjectTemplate bus("templates/buses/Test", "Test.json", nlohmann::json::parse(R"({
      "name": "Bus", "tag": "Player",
      "transform": {"position": [4, 0, 6], "rotation": [0, 90, 0]},
      "components": [
        {"type": "Rigidbody", "fields": {"Type": "Dynamic", "Mass": 12000, "LinearDamping": 0.5}},
        {"type": "BoxCollider", "fields": {"Size": [2.5, 12], "Friction": 0.8}},
        {"type": "PolygonCollider", "fields": {"IsTrigger": true, "Points": [[-1, 6], [1, 6], [0, 7]]}}
      ]})"));
    auto& object = Engine::ObjectBuilder::Instantiate(world, bus, nullptr);
    auto* body = object.GetComponent<Engine::Rigidbody>();
    ASSERT_NE(body, nullptr);
    Tick();

    // The bus has no velocity, so the tick puts it into the simulation without moving it off its
    // spawn pose. The inertia expected below is 12000 · (6.25 + 144) / 12 = 150250.
    EXPECT_FLOAT_EQ(body->Mass(), 12000.0f);
    EXPECT_FLOAT_EQ(body->LinearDamping(), 0.5f);
    EXPECT_NEAR(body->Position().x, 4.0f, 1e-5f);
    EXPECT_NEAR(body->Position().z, 6.0f, 1e-5f);
    EXPECT_NEAR(body->Forward().x, 1.0f, 1e-5f);
    // The trigger nose adds no mass: the inertia is the box's alone.
    EXPECT_NEAR(body->Inertia(), 12000.0f * (2.5f * 2.5f + 144.0f) / 12.0f, 1.0f);
    EXPECT_TRUE(object.GetComponent<Engine::PolygonCollider>()->IsInSimulation());
}

TEST_F(PhysicsWorldTest, ARayMeetsTheNearestSolidColliderSkippingTriggersAndTheIgnoredBody) {
    // Looking out along +z from inside a car: its own box, a trigger, then two walls.
    auto& car = Make("Car");
    auto& carBody = AddBody(car, 1000.0f);
    AddBox(car, {2.0f, 4.0f});
    AddBox(Make("Zone", {0.0f, 0.0f, 3.0f}), {4.0f, 1.0f}, true);
    AddBox(Make("Near", {0.0f, 0.0f, 6.0f}), {4.0f, 1.0f});
    AddBox(Make("Far", {0.0f, 0.0f, 9.0f}), {4.0f, 1.0f});
    Tick();

    Engine::RaycastHit hit;
    // The ray starts inside the car and at height 1, and its direction has length 2. The distance
    // must still come out in metres, from z = 1 to the near wall's face at 5.5, so 4.5 and not
    // 2.25, and the hit point lies on the ground plane.
    ASSERT_TRUE(physics.Raycast({0.0f, 1.0f, 1.0f}, {0.0f, 0.0f, 2.0f}, 20.0f, hit, &carBody));
    EXPECT_EQ(hit.Hit->Name(), "Near");
    EXPECT_NEAR(hit.Distance, 4.5f, 1e-4f);
    EXPECT_NEAR(hit.Point.z, 5.5f, 1e-4f);
    EXPECT_NEAR(hit.Normal.z, -1.0f, 1e-4f);
    EXPECT_FLOAT_EQ(hit.Point.y, 0.0f);

    // From behind the car, without ignoring it, the car's own box is met first.
    ASSERT_TRUE(physics.Raycast({0.0f, 0.0f, -5.0f}, {0.0f, 0.0f, 1.0f}, 20.0f, hit));
    EXPECT_EQ(hit.Hit->Name(), "Car");
    // The car's box reaches back to z = -2, which is 3 m from the start at z = -5.
    EXPECT_NEAR(hit.Distance, 3.0f, 1e-4f);

    // Both misses below must leave this as it was constructed, so its Hit is still null at the
    // end.
    Engine::RaycastHit untouched;
    EXPECT_FALSE(physics.Raycast({0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 1.0f}, 4.0f, untouched, &carBody))
        << "the near wall is 4.5 m away";
    EXPECT_FALSE(physics.Raycast({0.0f, 0.0f, 1.0f}, {0.0f, 5.0f, 0.0f}, 20.0f, untouched, &carBody))
        << "straight up is no direction on the ground";
    EXPECT_EQ(untouched.Hit, nullptr);
}

// The box check a sensor makes before its rays: no when only the ignored body is there, yes
// (to be safe) for anything else near the box, triggers included.
TEST_F(PhysicsWorldTest, ABoxWithOnlyTheIgnoredBodyInItMayHitNothing) {
    auto& car = Make("Car");
    auto& carBody = AddBody(car, 1000.0f);
    AddBox(car, {2.0f, 4.0f});
    AddBox(Make("Zone", {0.0f, 0.0f, 6.0f}), {4.0f, 1.0f}, true);
    AddBox(Make("Wall", {0.0f, 0.0f, -9.0f}), {4.0f, 1.0f});
    Tick();
    struct Case {
        const char* What;
        glm::vec2 Min;
        glm::vec2 Max;
        bool IgnoreCar;
        bool May;
    };
    // Min and Max hold x and z. The car fills z -2..2, the trigger 5.5..6.5 and the wall
    // -9.5..-8.5, so the box down to -8.6 overlaps the wall by 0.1 m. The last box keeps 1 m away
    // from both the wall and the car, since a box merely near something may also be answered with
    // yes.
    const Case cases[] = {
        {"around the car, ignoring it", {-3.0f, -3.0f}, {3.0f, 3.0f}, true, false},
        {"around the car", {-3.0f, -3.0f}, {3.0f, 3.0f}, false, true},
        {"over the trigger", {-1.0f, 5.0f}, {1.0f, 7.0f}, true, true},
        {"reaching the wall", {-1.0f, -8.6f}, {1.0f, 0.0f}, true, true},
        {"between car and wall", {-1.0f, -7.5f}, {1.0f, -3.0f}, true, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(physics.MayHitInside(c.Min, c.Max, c.IgnoreCar ? &carBody : nullptr), c.May) << c.What;
    }
}

TEST_F(PhysicsWorldTest, MalformedFieldsFailNamingTheFieldAndWhatWasExpected) {
    struct Case {
        const char* Type;
        const char* Fields;
        const char* Pointer;
    };
    // The three polygons fail for different reasons: two points enclose nothing, the point (1,
    // 0.2) makes a dent in an otherwise convex outline, and three points on one line have no area.
    // The expected pointers start at /object, a prefix that is not a key in the JSON built below.
    const Case cases[] = {
        {"Rigidbody", R"({"Type": "Floating"})", "/object/components/0/fields/Type"},
        {"Rigidbody", R"({"Mass": 0})", "/object/components/0/fields/Mass"},
        {"BoxCollider", R"({"Size": [0, 1]})", "/object/components/0/fields/Size"},
        {"CircleCollider", R"({"Radius": -1})", "/object/components/0/fields/Radius"},
        {"PolygonCollider", R"({"Points": [[0, 0], [1, 0]]})", "/object/components/0/fields/Points"},
        {"PolygonCollider", R"({"Points": [[0, 0], [2, 0], [1, 0.2], [1, 2]]})",
         "/object/components/0/fields/Points"},
        {"PolygonCollider", R"({"Points": [[0, 0], [1, 1], [2, 2]]})", "/object/components/0/fields/Points"},
        {"BoxCollider", R"({"Friction": -0.1})", "/object/components/0/fields/Friction"},
    };
    for (const Case& c : cases) {
        auto json = nlohmann::json::parse(R"({"name": "Thing", "components": [{"type": ")" +
                                          std::string(c.Type) + R"(", "fields": )" + c.Fields + "}]}");
        Engine::ObjectTemplate thing("templates/Thing", "Thing.json", json);
        try {
            Engine::ObjectBuilder::Instantiate(world, thing, nullptr);
            ADD_FAILURE() << c.Type << " " << c.Fields << " was accepted";
        } catch (const Engine::AssetError& e) {
            EXPECT_EQ(e.File, "Thing.json");
            EXPECT_EQ(e.Pointer, c.Pointer) << c.Fields;
        }
    }
    // A refused object must leave nothing behind: after all the failed loads, a step still finds
    // no body in the simulation.
    Tick();
    EXPECT_EQ(physics.BodyCount(), 0);
}

} // namespace
} // namespace PhysicsTest
