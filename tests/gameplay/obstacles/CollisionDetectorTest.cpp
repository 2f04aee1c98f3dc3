/*
 * Checks when a hit by the player's bus on an obstacle counts and how the cooldown holds back
 * repeats. Except in the wall test, which uses simulated contacts, the tests pass the nose
 * collider to OnCollisionEnter themselves, so time only moves with Step and RunFor. Results are
 * read from the fixture's playerCollided counter and from the flag each detector keeps during its
 * cooldown.
 */
#include "gameplay/GameplayFixture.hpp"

#include "gameplay/obstacles/CollisionDetector.hpp"
#include "platform/engine/Time.hpp"
#include "platform/engine/Transform.hpp"
#include "platform/physics/BoxCollider.hpp"

#include <gmock/gmock.h>

namespace GameplayTest {
namespace {

using Gameplay::Obstacles::CollisionDetector;

/// A cone obstacle with no rigid body of its own.
std::string ObstacleDescription(const std::string& name, float x = 0.0f, glm::vec2 size = {1, 1}) {
    // The second component of `size` runs along z, so {1, 100} is a long wall beside a bus driving
    // along z.
    return R"({"name":")" + name + R"(","transform":{"position":[)" + std::to_string(x) + R"(,0,0]},
      "components":[{"type":"BoxCollider","fields":{"Size":[)" +
           std::to_string(size.x) + "," + std::to_string(size.y) + R"(]}},
                    {"type":"CollisionDetector"}]})";
}

class CollisionDetectorTest : public GameplayFixture {
protected:
    // Placed at x 30, away from a bus built at the origin, so only the hits a test passes in are
    // counted.
    CollisionDetector& MakeObstacle(const std::string& name = "Cone") {
        return Get<CollisionDetector>(Build(ObstacleDescription(name, 30.0f)));
    }
    /// The player's bus, far from everything; its nose collider does the hitting.
    Engine::Collider& MakeBusNose(const BusOptions& options = {}) {
        return Get<Engine::BoxCollider>(Build(BusDescription(options)), "Nose");
    }
};

TEST_F(CollisionDetectorTest, BusScrapingAlongAWallCountsOnceUntilItTouchesAgainAfterTheCooldown) {
    StartPhysics();
    SetCooldown(3.0);
    // The near face is at x 1.5, and the wall reaches from z -50 to 50, so the bus does not run
    // out of wall while scraping.
    auto& wall = Get<CollisionDetector>(Build(ObstacleDescription("Wall", 2.0f, {1, 100})));
    int triggered = 0;
    // The callback refers to a local counter, so it is unsubscribed under the same owner and key
    // at the end of the test.
    wall.Triggered.SubscribeCallable(this, 1, [&triggered] { ++triggered; });
    auto& bus = Build(BusDescription()); // 2.5 m wide at x 0: 0.25 m from the wall
    auto& body = Get<Engine::Rigidbody>(bus);
    glm::vec3 push{5000.0f, 0.0f, 3000.0f}; // into the wall and along it
    // `push` is captured by reference, so assigning to it later changes the force of the following
    // steps without another subscription.
    body.BeforeStep.Add([&body, &push](float) { body.AddForce(push); });
    body.SetVelocity({0.0f, 0.0f, 3.0f});

    RunFor(5.0);
    EXPECT_EQ(playerCollided, 1) << "both colliders of the bus stayed in contact all along";
    EXPECT_EQ(triggered, 1);
    EXPECT_GT(bus.GetTransform().Position().z, 20.0f) << "the bus really scraped along the wall";
    EXPECT_FALSE(wall.HasBeenCollidedWith()) << "the cooldown is over";

    // Pulls the bus off the wall so that the contact ends; the stop and the opposite push then
    // make a new one. The cooldown alone does not bring a second count.
    push = {-5000.0f, 0.0f, 0.0f};
    RunFor(1.0);
    body.SetVelocity({0.0f, 0.0f, 0.0f});
    push = {5000.0f, 0.0f, 0.0f};
    RunFor(1.5);
    EXPECT_EQ(playerCollided, 2) << "a new contact after the cooldown counts again";
    EXPECT_TRUE(wall.HasBeenCollidedWith());
    wall.Triggered.UnsubscribeCallable(this, 1);
}

// The cooldown belongs to each obstacle: Right still counts while Left is cooling down, and the
// third call, on Left again, does not, which gives 2 and not 3.
TEST_F(CollisionDetectorTest, HitsOnTwoObstaclesInOneFrameCountTwice) {
    auto& left = MakeObstacle("Left");
    auto& right = MakeObstacle("Right");
    auto& nose = MakeBusNose();
    Step();

    left.OnCollisionEnter(HitBy(nose));
    right.OnCollisionEnter(HitBy(nose));
    left.OnCollisionEnter(HitBy(nose)); // a bounce on the same obstacle

    EXPECT_EQ(playerCollided, 2);
    EXPECT_TRUE(left.HasBeenCollidedWith());
    EXPECT_TRUE(right.HasBeenCollidedWith());
}

TEST_F(CollisionDetectorTest, UntaggedBodyIsIgnoredAndStartsNoCooldown) {
    auto& cone = MakeObstacle();
    auto& car = MakeBusNose({.Name = "Car", .Tag = "Untagged"});
    auto& nose = MakeBusNose();
    nose.GetGameObject().SetTag("Untagged"); // only the body's object's tag counts
    // The tags are crossed on purpose: the car's nose is tagged but its body is not, and the bus
    // has it the other way round.
    car.GetGameObject().SetTag("Player");
    Step();

    cone.OnCollisionEnter(HitBy(car));
    EXPECT_EQ(playerCollided, 0);
    EXPECT_FALSE(cone.HasBeenCollidedWith());

    // Follows in the same frame, so it would not count if the ignored hit had started a cooldown.
    cone.OnCollisionEnter(HitBy(nose));
    EXPECT_EQ(playerCollided, 1);
}

TEST_F(CollisionDetectorTest, PauseStretchesTheCooldown) {
    SetCooldown(3.0);
    auto& cone = MakeObstacle();
    auto& nose = MakeBusNose();
    Step();
    cone.OnCollisionEnter(HitBy(nose));

    RunFor(1.0);
    Engine::Time::SetTimeScale(0.0f);
    RunFor(10.0);
    Engine::Time::SetTimeScale(1.0f);
    // 60 frames before the pause and 119 after it make 179 of the 180 that 3 s take; the 10 s at
    // time scale 0 add none.
    Step(119); // 1 s + 119 frames: a frame short of 3 s of play
    EXPECT_TRUE(cone.HasBeenCollidedWith());
    cone.OnCollisionEnter(HitBy(nose));
    EXPECT_EQ(playerCollided, 1);

    Step();
    EXPECT_FALSE(cone.HasBeenCollidedWith());
    cone.OnCollisionEnter(HitBy(nose));
    EXPECT_EQ(playerCollided, 2);
}

TEST_F(CollisionDetectorTest, EnablingClearsTheFlagAndDeactivatingEndsTheCooldown) {
    SetCooldown(3.0);
    auto& cone = MakeObstacle();
    auto& nose = MakeBusNose();
    Step();
    cone.OnCollisionEnter(HitBy(nose));

    // Only the component is switched here, and the flag is clear at once, without waiting for the
    // cooldown.
    cone.SetEnabled(false);
    cone.SetEnabled(true);
    EXPECT_FALSE(cone.HasBeenCollidedWith());

    RunFor(1.0);
    cone.GetGameObject().SetActive(false);
    cone.GetGameObject().SetActive(true);
    cone.OnCollisionEnter(HitBy(nose)); // a new hit at 1 s
    EXPECT_EQ(playerCollided, 2);
    // Now at 3.5 s. A routine left over from the first hit would have cleared the flag at 3 s, so
    // a flag still set shows that deactivating the object ended it. The second hit's own cooldown
    // runs out at 4 s.
    RunFor(2.5); // the first hit's routine would have ended at 3 s
    EXPECT_TRUE(cone.HasBeenCollidedWith());
    RunFor(0.5);
    EXPECT_FALSE(cone.HasBeenCollidedWith());
}

TEST_F(CollisionDetectorTest, HitWithoutGameSettingsIsAConfigurationFault) {
    // A started container with nothing registered, so the obstacle is built without settings and
    // the failure comes with the first hit.
    Engine::DiContainer empty;
    empty.Start();
    auto& cone = Get<CollisionDetector>(Build(ObstacleDescription("Cone", 30.0f), &empty));
    auto& nose = MakeBusNose();
    Step();

    EXPECT_THAT([&] { cone.OnCollisionEnter(HitBy(nose)); },
                ::testing::ThrowsMessage<std::logic_error>(::testing::HasSubstr("Cone")));
    // The exception comes before anything is counted or flagged, so the failed hit leaves no
    // trace.
    EXPECT_EQ(playerCollided, 0);
    EXPECT_FALSE(cone.HasBeenCollidedWith());
}

} // namespace
} // namespace GameplayTest
