/*
 * Drives a small world frame by frame and compares the exact sequence of lifecycle calls that
 * labelled probes write into one shared log. Tests build objects with Make and AddProbe, run
 * Frames, then read the log through Take, which also empties it, so an expectation covers just the
 * calls since the previous Take. Where only the steady state matters, one frame is run and its log
 * dropped first, to get Awake, OnEnable and Start out of the way. Actions set with On let a test
 * change the world from inside a running callback.
 */
#include "platform/engine/Transform.hpp"
#include "platform/engine/World.hpp"

#include "platform/engine/EngineFixture.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

namespace EngineTest {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class LifecycleTest : public EngineFixture {};

/// The calls of one label, in order.
CallLog CallsOf(const CallLog& log, const std::string& label) {
    // The colon is part of the prefix, so a label does not match a longer one that begins with it:
    // "A" takes "A:Update" but not "AB:Update".
    CallLog out;
    for (const auto& line : log) {
        if (line.starts_with(label + ":")) {
            out.push_back(line);
        }
    }
    return out;
}

TEST_F(LifecycleTest, AwakeAndOnEnableAtAddThenStartUpdateLateUpdateInTheFirstFrame) {
    AddProbe(Make("A"));
    EXPECT_THAT(Take(), ElementsAre("A:Awake", "A:OnEnable"));

    Frames(1);
    EXPECT_THAT(Take(), ElementsAre("A:Start", "A:Update", "A:LateUpdate"));

    Frames(1);
    EXPECT_THAT(Take(), ElementsAre("A:Update", "A:LateUpdate"));
}

TEST_F(LifecycleTest, UpdatesRunByExecutionOrderThenInOrderOfBecomingEnabled) {
    // "Later" is created first but stays inactive, so it becomes enabled after "Zero".
    auto& later = Make("Later");
    later.SetActive(false);
    AddProbe(later);
    AddProbe(Make("Screen"), 100);
    AddProbe(Make("Zero"));
    AddProbe(Make("Early"), -5);
    later.SetActive(true);
    // This frame uses up the pending Start calls, so the next log holds updates alone.
    Frames(1);
    Take();

    Frames(1);
    // Zero and Later were added without an order and rank between -5 and 100; the tie between them
    // goes to the one enabled first. All Update calls finish before the first LateUpdate.
    EXPECT_THAT(Take(),
                ElementsAre("Early:Update", "Zero:Update", "Later:Update", "Screen:Update",
                            "Early:LateUpdate", "Zero:LateUpdate", "Later:LateUpdate", "Screen:LateUpdate"));
}

TEST_F(LifecycleTest, InactiveObjectsComponentIsAwokenOnlyWhenActivated) {
    auto& object = Make("A");
    object.SetActive(false);
    AddProbe(object);
    Frames(3);
    EXPECT_THAT(Take(), IsEmpty());

    object.SetActive(true);
    EXPECT_THAT(Take(), ElementsAre("A:Awake", "A:OnEnable"));
    Frames(1);
    EXPECT_THAT(Take(), ElementsAre("A:Start", "A:Update", "A:LateUpdate"));
}

TEST_F(LifecycleTest, DeactivatingAParentDisablesTheSubtreeAndReactivatingEnablesItWithoutANewAwakeOrStart) {
    auto& parent = Make("P");
    auto& child = Make("C", &parent);
    AddProbe(parent);
    AddProbe(child);
    Frames(1);
    Take();

    parent.SetActive(false);
    // The calls go from parent to child, both within SetActive itself and not in the next frame.
    EXPECT_THAT(Take(), ElementsAre("P:OnDisable", "C:OnDisable"));
    EXPECT_FALSE(child.ActiveInHierarchy());
    // The child's own flag stays set while its parent is off. That is what brings the child back
    // with the parent at reactivation.
    EXPECT_TRUE(child.ActiveSelf());
    Frames(2);
    EXPECT_THAT(Take(), IsEmpty());

    parent.SetActive(true);
    EXPECT_THAT(Take(), ElementsAre("P:OnEnable", "C:OnEnable"));
    Frames(1);
    EXPECT_THAT(Take(), ElementsAre("P:Update", "C:Update", "P:LateUpdate", "C:LateUpdate"));
}

TEST_F(LifecycleTest, DisabledBehaviourGetsNoUpdateUntilEnabledAgain) {
    auto& probe = AddProbe(Make("A"));
    Frames(1);
    Take();

    probe.SetEnabled(false);
    EXPECT_THAT(Take(), ElementsAre("A:OnDisable"));
    EXPECT_FALSE(probe.IsActiveAndEnabled());
    Frames(3);
    EXPECT_THAT(Take(), IsEmpty());

    probe.SetEnabled(true);
    Frames(1);
    EXPECT_THAT(Take(), ElementsAre("A:OnEnable", "A:Update", "A:LateUpdate"));
}

TEST_F(LifecycleTest, BehaviourDisabledBeforeItsFirstFrameStartsOnlyOnceEnabled) {
    auto& probe = AddProbe(Make("A"));
    // Adding a probe to an active object has already run Awake and OnEnable, so only Start is
    // still owed when it is disabled.
    probe.SetEnabled(false);
    Frames(2);
    EXPECT_THAT(Take(), ElementsAre("A:Awake", "A:OnEnable", "A:OnDisable"));

    probe.SetEnabled(true);
    Frames(2);
    // Two frames run here, and Start falls only in the first.
    EXPECT_THAT(Take(),
                ElementsAre("A:OnEnable", "A:Start", "A:Update", "A:LateUpdate", "A:Update", "A:LateUpdate"));
}

TEST_F(LifecycleTest, BehaviourEnabledDuringAFrameStartsInTheNextFrame) {
    auto& trigger = AddProbe(Make("A"));
    auto& late = AddProbe(Make("B"), 10);
    late.SetEnabled(false);
    Frames(1);
    Take();

    // With order 10, B's turn comes after A's, yet being enabled during A's Update does not earn
    // it an Update or LateUpdate in this frame.
    trigger.On(Hook::Update, [&] { late.SetEnabled(true); });
    Frames(1);
    trigger.On(Hook::Update, nullptr);
    EXPECT_THAT(Take(), ElementsAre("A:Update", "B:OnEnable", "A:LateUpdate"));

    Frames(1);
    // B's Start comes even before A's Update, although B updates after A: pending starts run ahead
    // of the whole update pass.
    EXPECT_THAT(Take(), ElementsAre("B:Start", "A:Update", "B:Update", "A:LateUpdate", "B:LateUpdate"));
}

TEST_F(LifecycleTest, ObjectDestroyedDuringUpdateLivesUntilTheEndOfTheFrame) {
    auto& killer = AddProbe(Make("A"));
    auto& victim = Make("B");
    // The higher order makes the victim update after the killer, so its destruction is already
    // requested when its own Update runs.
    AddProbe(victim, 10);
    Frames(1);
    Take();

    Engine::Ref<Engine::GameObject> ref(victim);
    bool aliveInLateUpdate = false;
    killer.On(Hook::Update, [&] { Engine::Destroy(victim); });
    killer.On(Hook::LateUpdate, [&] { aliveInLateUpdate = ref.IsAlive(); });
    Frames(1);
    // Both actions must go before further frames: the first would otherwise ask again for the
    // destruction of an object that is gone.
    killer.On(Hook::Update, nullptr);
    killer.On(Hook::LateUpdate, nullptr);

    EXPECT_TRUE(aliveInLateUpdate);
    EXPECT_THAT(CallsOf(Take(), "B"), ElementsAre("B:Update", "B:LateUpdate", "B:OnDisable", "B:OnDestroy"));
    EXPECT_FALSE(ref.IsAlive());
    EXPECT_EQ(world.ActiveScene().Find("B"), nullptr);
    EXPECT_EQ(world.ActiveScene().Roots().size(), 1u);

    Frames(2);
    EXPECT_THAT(CallsOf(Take(), "B"), IsEmpty());
}

TEST_F(LifecycleTest, DestroyingAChildRemovesOnlyItsSubtree) {
    auto& parent = Make("P");
    auto& child = Make("C", &parent);
    auto& grandchild = Make("G", &child);
    auto& sibling = Make("S", &parent);
    for (auto* o : {&parent, &child, &grandchild, &sibling}) {
        AddProbe(*o);
    }
    Frames(1);
    Take();
    Engine::Ref<Engine::GameObject> childRef(child);
    Engine::Ref<Engine::GameObject> grandchildRef(grandchild);

    Engine::Destroy(child);
    EXPECT_TRUE(childRef.IsAlive()) << "destruction waits for the end of the frame";
    Frames(1);

    CallLog log = Take();
    // The request came before the frame, and the child and grandchild still get the whole of it,
    // then OnDisable and OnDestroy at its end.
    EXPECT_THAT(CallsOf(log, "C"), ElementsAre("C:Update", "C:LateUpdate", "C:OnDisable", "C:OnDestroy"));
    EXPECT_THAT(CallsOf(log, "G"), ElementsAre("G:Update", "G:LateUpdate", "G:OnDisable", "G:OnDestroy"));
    EXPECT_THAT(CallsOf(log, "P"), ElementsAre("P:Update", "P:LateUpdate"));
    EXPECT_THAT(CallsOf(log, "S"), ElementsAre("S:Update", "S:LateUpdate"));
    EXPECT_FALSE(childRef.IsAlive());
    EXPECT_FALSE(grandchildRef.IsAlive());
    // This has to stop the test on failure, since the next line indexes the list.
    ASSERT_EQ(parent.Children().size(), 1u);
    EXPECT_EQ(parent.Children()[0].get(), &sibling);
}

TEST_F(LifecycleTest, ComponentOfANeverActiveObjectGetsNoDisableOrDestroyCalls) {
    auto& object = Make("A");
    object.SetActive(false);
    AddProbe(object);
    Engine::Destroy(object);
    Frames(1);
    // The probe was never awoken, so there is nothing for OnDisable and OnDestroy to pair with.
    // The object itself still leaves the scene.
    EXPECT_THAT(Take(), IsEmpty());
    EXPECT_THAT(world.ActiveScene().Roots(), IsEmpty());
}

TEST_F(LifecycleTest, DestroyingAComponentRemovesOnlyThatComponent) {
    auto& object = Make("A");
    // Both probes sit on one object, so they need labels of their own to be told apart in the log.
    auto& doomed = AddProbe(object, 0, "Doomed");
    auto& kept = AddProbe(object, 0, "Kept");
    Frames(1);
    Take();
    Engine::Ref<Probe> doomedRef(doomed);

    Engine::Destroy(doomed);
    Frames(1);
    EXPECT_THAT(Take(), ElementsAre("Doomed:Update", "Kept:Update", "Doomed:LateUpdate", "Kept:LateUpdate",
                                    "Doomed:OnDisable", "Doomed:OnDestroy"));
    EXPECT_FALSE(doomedRef.IsAlive());
    // The doomed probe was added first, so getting the kept one shows that the lookup no longer
    // meets the other.
    EXPECT_EQ(object.GetComponent<Probe>(), &kept);
    EXPECT_EQ(object.Components().size(), 2u) << "the transform and the kept probe";

    Frames(1);
    EXPECT_THAT(Take(), ElementsAre("Kept:Update", "Kept:LateUpdate"));
}

TEST_F(LifecycleTest, DestructionRequestedFromOnDestroyTakesEffectInTheSameFrame) {
    auto& first = Make("A");
    auto& second = Make("B");
    // The second request is made while the first object is already being destroyed, at the end of
    // the frame.
    AddProbe(first).On(Hook::OnDestroy, [&] { Engine::Destroy(second); });
    AddProbe(second);
    Frames(1);
    Take();

    Engine::Destroy(first);
    Frames(1);
    CallLog log = Take();
    // B gets a normal frame because nothing has asked for its end until then, and its own
    // destruction follows without waiting for another frame.
    EXPECT_THAT(CallsOf(log, "B"), ElementsAre("B:Update", "B:LateUpdate", "B:OnDisable", "B:OnDestroy"));
    EXPECT_THAT(world.ActiveScene().Roots(), IsEmpty());
}

TEST_F(LifecycleTest, ShutdownDisablesThenDestroysEveryObjectInEveryScene) {
    auto& keeper = Make("K");
    AddProbe(keeper);
    world.DontDestroyOnLoad(keeper);
    auto& a = Make("A");
    AddProbe(a);
    AddProbe(Make("B", &a));
    Frames(1);
    Take();
    Engine::Ref<Engine::GameObject> keeperRef(keeper);

    world.Shutdown();
    // K was created first but goes last, because it was moved out of the active scene and scenes
    // are shut down one after the other. Within a scene, every OnDisable precedes the first
    // OnDestroy, so A is disabled, then B, before either is destroyed.
    EXPECT_THAT(Take(), ElementsAre("A:OnDisable", "B:OnDisable", "A:OnDestroy", "B:OnDestroy", "K:OnDisable",
                                    "K:OnDestroy"));
    EXPECT_FALSE(keeperRef.IsAlive());
    EXPECT_FALSE(world.IsRunning());

    Frames(1);
    EXPECT_THAT(Take(), IsEmpty()) << "a stopped world runs no more frames";
}

TEST_F(LifecycleTest, DestroyingATransformIsRefused) {
    auto& object = Make("A");
    // The refusal comes from the call itself, so no frame is needed to see it.
    EXPECT_THROW(Engine::Destroy(object.GetTransform()), std::logic_error);
}

TEST_F(LifecycleTest, ConstructionInjectsEveryComponentThenAwakensInHierarchyOrder) {
    // The injector writes into the same log as the probes, which makes its place relative to Awake
    // visible. It is handed components of any type, so the cast picks out the probes.
    world.SetInjector([this](Engine::Component& c) {
        if (auto* probe = dynamic_cast<Probe*>(&c)) {
            calls.push_back(probe->Label() + ":Inject");
        }
    });
    // From here until EndConstruction the callbacks are held back for the whole tree, including
    // children made under the root later.
    auto& root = world.BeginConstruction("Root");
    AddProbe(root);
    auto& child = Make("Child", &root);
    AddProbe(child);
    EXPECT_THAT(Take(), IsEmpty()) << "no lifecycle call while the tree is being built";

    world.EndConstruction(root);
    // Injection finishes for the whole tree before anything wakes, so Root's Awake may already
    // rely on an injected Child. Awake and OnEnable then come as a pair for each object, parent
    // first.
    EXPECT_THAT(Take(), ElementsAre("Root:Inject", "Child:Inject", "Root:Awake", "Root:OnEnable",
                                    "Child:Awake", "Child:OnEnable"));
}

} // namespace
} // namespace EngineTest
