/*
 * Checks that a Ref follows its target's life: it reads as the target until a requested
 * destruction takes effect at the end of the frame, then as null. Tests therefore call Destroy and
 * run a frame before expecting an empty reference.
 */
#include "platform/engine/Object.hpp"
#include "platform/engine/World.hpp"

#include "platform/engine/EngineFixture.hpp"

#include <gtest/gtest.h>

namespace EngineTest {
namespace {

class RefTest : public EngineFixture {};

TEST_F(RefTest, ReadsLiveUntilTheDestructionTakesEffectThenEmpty) {
    auto& object = Make("A");
    Probe& probe = AddProbe(object);
    Engine::Ref<Engine::GameObject> objectRef(object);
    Engine::Ref<Probe> probeRef(probe);
    EXPECT_EQ(objectRef.Get(), &object);
    EXPECT_EQ(probeRef.Get(), &probe);

    Engine::Destroy(object);
    EXPECT_TRUE(objectRef.IsAlive());
    EXPECT_TRUE(probeRef.IsAlive());

    Frames(1);
    EXPECT_FALSE(objectRef);
    EXPECT_EQ(objectRef.Get(), nullptr);
    EXPECT_EQ(probeRef.Get(), nullptr);
}

TEST_F(RefTest, RefToAChildIsEmptiedWhenItsParentIsDestroyed) {
    auto& parent = Make("P");
    auto& child = Make("C", &parent);
    Engine::Ref<Engine::GameObject> childRef(child);
    // The parent's destruction reaches the child's components too, so a reference to one of them
    // must empty as well.
    Engine::Ref<Engine::Transform> childTransform(child.GetTransform());

    Engine::Destroy(parent);
    Frames(1);
    EXPECT_FALSE(childRef.IsAlive());
    EXPECT_FALSE(childTransform.IsAlive());
}

TEST_F(RefTest, CopiesAndConversionsShareTheTargetsLife) {
    auto& object = Make("A");
    Probe& probe = AddProbe(object);
    Engine::Ref<Probe> original(probe);
    Engine::Ref<Probe> copy = original;
    // A reference to the base class is made from the reference, not from the probe, and must still
    // notice its end.
    Engine::Ref<Engine::Component> widened = original;
    EXPECT_TRUE(copy == original);
    EXPECT_EQ(widened.Get(), &probe);

    Engine::Destroy(probe);
    Frames(1);
    EXPECT_FALSE(original.IsAlive());
    EXPECT_FALSE(copy.IsAlive());
    EXPECT_FALSE(widened.IsAlive());
}

TEST_F(RefTest, EmptyAndResetRefsReadAsNull) {
    Engine::Ref<Engine::GameObject> never;
    Engine::Ref<Engine::GameObject> reset(Make("A"));
    reset.Reset();
    EXPECT_EQ(never.Get(), nullptr);
    EXPECT_EQ(reset.Get(), nullptr);
    EXPECT_TRUE(never == reset);
}

TEST_F(RefTest, DereferencingWithNoLiveTargetStopsAndNamesTheType) {
    Engine::Ref<Engine::GameObject> never;
    // EXPECT_DEATH runs the statement in a child process, so the test itself survives the stop and
    // can match the message. The cast to void marks the result as deliberately unused.
    EXPECT_DEATH(static_cast<void>(*never), "Ref<Engine::GameObject> dereferenced with no live target");

    Probe& probe = AddProbe(Make("A"));
    Engine::Ref<Probe> gone(probe);
    Engine::Destroy(probe);
    Frames(1);
    EXPECT_DEATH(static_cast<void>(gone->GetGameObject()), "Ref<EngineTest::Probe> dereferenced");
}

} // namespace
} // namespace EngineTest
