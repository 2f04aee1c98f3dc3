#include "platform/physics/PhysicsFixture.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace PhysicsTest {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

class ContactTest : public PhysicsFixture {
protected:
    /// A bus body heading +x at `x` with a front and a rear collider on child objects, moving at
    /// `speed` m/s; probes on the body object and on both children.
    Engine::Rigidbody& MakeBus(float x, float speed) {
        bus = &Make("Bus", {x, 0.0f, 0.0f}, 90.0f);
        auto& body = AddBody(*bus, 1000.0f);
        body.SetFixedRotation(true);
        front = &Make("Front", {0.0f, 0.0f, 1.0f}, 0.0f, bus);
        rear = &Make("Rear", {0.0f, 0.0f, -1.0f}, 0.0f, bus);
        AddBox(*front, {1.0f, 2.0f});
        AddBox(*rear, {1.0f, 2.0f});
        AddProbe(*bus);
        AddProbe(*front);
        AddProbe(*rear);
        body.SetVelocity({speed, 0.0f, 0.0f});
        return body;
    }

    Engine::GameObject* bus = nullptr;
    Engine::GameObject* front = nullptr;
    Engine::GameObject* rear = nullptr;
};

TEST_F(ContactTest, ABodyOfTwoCollidersCrossingATriggerEntersAndLeavesOncePerCollider) {
    auto& bay = Make("Bay", {6.0f, 0.0f, 0.0f});
    AddBox(bay, {1.0f, 4.0f}, true);
    auto& bayProbe = AddProbe(bay);
    auto& body = MakeBus(0.0f, 5.0f);

    RunFor(0.8); // the front (x 1..3) reaches the bay (5.5..6.5) after about 0.5 s; the rear not yet
    EXPECT_THAT(Take(), UnorderedElementsAre("Bay:Enter:Front", "Front:Enter:Bay", "Bus:Enter:Bay"));
    EXPECT_EQ(bayProbe.LastTrigger.OtherBody, &body);
    EXPECT_EQ(bayProbe.LastTrigger.OtherBodyObject, bus);

    RunFor(1.2); // both through: x 10..14
    EXPECT_THAT(Take(), UnorderedElementsAre("Bay:Enter:Rear", "Rear:Enter:Bay", "Bus:Enter:Bay",
                                             "Bay:Exit:Front", "Front:Exit:Bay", "Bus:Exit:Bay",
                                             "Bay:Exit:Rear", "Rear:Exit:Bay", "Bus:Exit:Bay"));
}

TEST_F(ContactTest, AFailingContactCallIsLoggedOnceAndTheOthersStillHear) {
    auto& bay = Make("Bay", {6.0f, 0.0f, 0.0f});
    AddBox(bay, {1.0f, 4.0f}, true);
    AddProbe(bay).AfterCall = [] { throw std::logic_error("no animator"); };
    AddProbe(bay, "BayListener");
    MakeBus(0.0f, 5.0f);

    RunFor(0.8);
    EXPECT_THAT(Take(), UnorderedElementsAre("Bay:Enter:Front", "BayListener:Enter:Front", "Front:Enter:Bay",
                                             "Bus:Enter:Bay"));
    EXPECT_THAT(log.Errors(), ElementsAre("ContactProbe contact call failed on Bay: no animator"));
    RunFor(0.1);
    EXPECT_THAT(Take(), IsEmpty()) << "the failed entry is not delivered again";
}

TEST_F(ContactTest, ATriggerMeetingAColliderWithoutABodyReportsNoBodyForIt) {
    // A moving (dynamic) trigger sweeps over a cone that has no rigid body.
    auto& sweep = Make("Sweep", {-3.0f, 0.0f, 0.0f});
    auto& body = AddBody(sweep);
    AddBox(sweep, {1.0f, 1.0f}, true);
    auto& sweepProbe = AddProbe(sweep);
    auto& cone = Make("Cone");
    AddBox(cone, {0.3f, 0.3f});
    auto& coneProbe = AddProbe(cone);
    body.SetVelocity({10.0f, 0.0f, 0.0f});

    Tick(16);

    EXPECT_THAT(Take(), UnorderedElementsAre("Sweep:Enter:Cone", "Cone:Enter:Sweep"));
    EXPECT_EQ(sweepProbe.LastTrigger.OtherBody, nullptr);
    EXPECT_EQ(sweepProbe.LastTrigger.OtherBodyObject, nullptr);
    EXPECT_EQ(coneProbe.LastTrigger.OtherBody, &body);
    EXPECT_EQ(coneProbe.LastTrigger.OtherBodyObject, &sweep);
}

TEST_F(ContactTest, ACollisionReachesBothSidesAndTheBodyObjectOfAChildColliderOnce) {
    auto& wall = Make("Wall", {4.5f, 0.0f, 0.0f});
    AddBox(wall, {1.0f, 10.0f});
    auto& wallProbe = AddProbe(wall);
    auto& body = MakeBus(0.0f, 4.0f);
    auto* busProbe = bus->GetComponent<ContactProbe>();

    RunFor(2.0); // pressed against the wall for over a second: one contact, one call per receiver

    EXPECT_THAT(Take(), UnorderedElementsAre("Wall:Hit:Front", "Front:Hit:Wall", "Bus:Hit:Wall"));
    EXPECT_EQ(wallProbe.LastCollision.OtherBody, &body);
    EXPECT_EQ(wallProbe.LastCollision.OtherObject, bus);
    EXPECT_NEAR(wallProbe.LastCollision.RelativeVelocity.x, 4.0f, 1e-3f);
    EXPECT_EQ(busProbe->LastCollision.OtherBody, nullptr);
    EXPECT_EQ(busProbe->LastCollision.OtherObject, &wall);
    EXPECT_NEAR(busProbe->LastCollision.RelativeVelocity.x, -4.0f, 1e-3f);
}

TEST_F(ContactTest, AReceiverDisabledOrDeactivatedByAnEarlierCallIsNotCalled) {
    auto& bay = Make("Bay", {3.0f, 0.0f, 0.0f});
    AddBox(bay, {1.0f, 4.0f}, true);
    auto& first = AddProbe(bay, "First");
    auto& second = AddProbe(bay, "Second");
    MakeBus(0.0f, 5.0f);
    front->SetActive(false); // one collider, on the body object's child "Rear"
    first.AfterCall = [&] {
        second.SetEnabled(false);
        bus->SetActive(false);
    };

    RunFor(0.7);

    // The bay's second probe and every receiver on the bus side were switched off by the first
    // call; the deactivated bus's contact then ends, which only the first probe hears.
    EXPECT_THAT(Take(), ElementsAre("First:Enter:Rear", "First:Exit:Rear"));
}

TEST_F(ContactTest, ADeactivatedObjectLeavesItsTriggersAndStopsColliding) {
    auto& bay = Make("Bay");
    AddBox(bay, {6.0f, 6.0f}, true);
    AddProbe(bay);
    auto& wall = Make("Wall", {4.0f, 0.0f, 0.0f});
    AddBox(wall, {1.0f, 10.0f});
    AddProbe(wall);
    auto& crate = Make("Crate");
    auto& body = AddBody(crate, 10.0f);
    AddBox(crate, {1.0f, 1.0f});
    AddProbe(crate);
    Tick();
    ASSERT_THAT(Take(), UnorderedElementsAre("Bay:Enter:Crate", "Crate:Enter:Bay"));

    wall.SetActive(false);
    body.SetVelocity({5.0f, 0.0f, 0.0f});
    RunFor(2.0);

    // It went through where the wall was, and the bay saw it leave; the inactive wall heard nothing.
    EXPECT_GT(crate.GetTransform().Position().x, 8.0f);
    EXPECT_THAT(Take(), UnorderedElementsAre("Bay:Exit:Crate", "Crate:Exit:Bay"));

    // Deactivating an object inside a trigger ends its contact too: the trigger sees it leave.
    crate.GetTransform().SetPosition({});
    Tick();
    ASSERT_THAT(Take(), UnorderedElementsAre("Bay:Enter:Crate", "Crate:Enter:Bay"));
    crate.SetActive(false);
    Tick();
    EXPECT_THAT(Take(), ElementsAre("Bay:Exit:Crate"));
    EXPECT_EQ(physics.BodyCount(), 1); // the bay's own: the wall and the crate are out
}

TEST_F(ContactTest, DestroyingObjectsInContactDropsTheirContactsSafely) {
    auto& bay = Make("Bay", {3.0f, 0.0f, 0.0f});
    AddBox(bay, {1.0f, 4.0f}, true);
    auto& bayProbe = AddProbe(bay);
    auto& wall = Make("Wall", {4.0f, 0.0f, 0.0f});
    AddBox(wall, {1.0f, 10.0f});
    MakeBus(0.0f, 4.0f);
    // The bay destroys the bus as it enters, while the bus is also about to hit the wall.
    bayProbe.AfterCall = [&] { Engine::Destroy(*bus); };

    RunFor(0.6);
    // Ended contacts of a destroyed collider are dropped, so nothing is reported for the bus
    // after the frame it went away in.
    CallLog log = Take();
    EXPECT_THAT(log, ::testing::Contains("Bay:Enter:Front"));
    EXPECT_THAT(log, ::testing::Not(::testing::Contains(::testing::HasSubstr("Exit"))));

    // Destroying the other side, and the body and a trigger in the same frame, is as safe.
    auto& crate = Make("Crate", {3.0f, 0.0f, 0.0f});
    AddBody(crate);
    AddBox(crate, {0.5f, 0.5f});
    bayProbe.AfterCall = nullptr;
    Tick(2); // one step finds the pair, the next tells it touches
    ASSERT_EQ(physics.TouchingContactCount(), 1);
    Engine::Destroy(crate);
    Engine::Destroy(bay);
    RunFor(0.2);
    EXPECT_THAT(Take(), ElementsAre("Bay:Enter:Crate"));
    EXPECT_EQ(physics.BodyCount(), 1); // the wall
    EXPECT_EQ(physics.TouchingContactCount(), 0);
}

} // namespace
} // namespace PhysicsTest
