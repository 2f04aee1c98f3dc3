/*
 * Pins down the order of the steps in one World frame and what happens when code run by a frame
 * changes or breaks it: hooks that add or remove hooks, calls that throw, behaviours switched off
 * and on, and two worlds stepped in turn. Where order matters, a test records into the shared call
 * log, calls Take to drop the setup's entries, runs a frame and compares the whole list. Ordinary
 * exceptions are logged and the frame goes on, while an AssetError leaves Step and reaches the
 * caller.
 */
#include "platform/assets/AssetError.hpp"
#include "platform/engine/Coroutine.hpp"
#include "platform/engine/Log.hpp"
#include "platform/engine/SceneManager.hpp"
#include "platform/engine/Task.hpp"
#include "platform/engine/Time.hpp"
#include "platform/engine/World.hpp"
#include "platform/input/Input.hpp"
#include "platform/ui/UiSystem.hpp"

#include "platform/engine/EngineFixture.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace EngineTest {
namespace {

using ::testing::ElementsAre;

class FrameTest : public EngineFixture {};

Engine::Coroutine LogNextFrame(CallLog* log) {
    co_await Engine::NextFrame{};
    log->push_back("Coroutine");
}

Engine::Task<> LogAfterDelay(CallLog* log) {
    // Even a delay of 0 suspends: Task is logged inside the frame, after Coroutine, and not during
    // the call.
    co_await Engine::Delay(0);
    log->push_back("Task");
}

TEST_F(FrameTest, OneFrameRunsItsStepsInTheEngineOrder) {
    world.Scenes().SetBuildList({"Start", "Level"});
    world.Scenes().SceneLoaded.Add(
        [this](int index) { calls.push_back("SceneLoaded:" + std::to_string(index)); });
    const std::pair<Engine::FramePhase, const char*> phases[] = {
        {Engine::FramePhase::Input, "Input"},
        {Engine::FramePhase::FixedStep, "FixedStep"},
        {Engine::FramePhase::AfterUpdate, "AfterUpdate"},
        {Engine::FramePhase::AfterLateUpdate, "AfterLateUpdate"},
        {Engine::FramePhase::Render, "Render"},
    };
    for (const auto& [phase, name] : phases) {
        // name = name copies the pointer to the literal into the hook, so it doesn't refer to the
        // loop's variables.
        world.AddFrameHook(phase, [this, name = name] { calls.push_back(name); });
    }
    auto& a = Make("A");
    Probe& probe = AddProbe(a);
    auto& doomed = Make("B");
    AddProbe(doomed);
    probe.StartCoroutine(LogNextFrame(&calls));
    Engine::Task<> task = LogAfterDelay(&calls);
    // Both this and the scene load are requested before the frame yet take effect at its end: B
    // still gets Start, Update and LateUpdate, and A is destroyed by the load before SceneLoaded
    // fires.
    Engine::Destroy(doomed);
    world.Scenes().LoadScene("Level");
    Take();

    // One fixed step's worth of time, so the frame has exactly one.
    clock.Advance(0.02);
    // Stepped by hand because Frames(1) would advance 1/60 s, about 0.0167, which is less than the
    // 0.02 needed for a fixed step.
    world.Step();
    EXPECT_THAT(Take(),
                ElementsAre("Input", "FixedStep", "A:Start", "B:Start", "A:Update", "B:Update", "AfterUpdate",
                            "Coroutine", "Task", "A:LateUpdate", "B:LateUpdate", "AfterLateUpdate", "Render",
                            // requested destruction, then the scene load
                            "B:OnDisable", "B:OnDestroy", "A:OnDisable", "A:OnDestroy", "SceneLoaded:1"));
    EXPECT_TRUE(task.IsDone());
}

TEST_F(FrameTest, HookRemovedDuringItsPhaseDoesNotSkipTheNextHook) {
    int handle = 0;
    // Captured by reference, since the handle is known only after AddFrameHook returns; the hook
    // first runs in Frames, when it is set. Removing an entry can move the later ones up, and a
    // loop going on by index would then pass over the second hook.
    handle = world.AddFrameHook(Engine::FramePhase::AfterUpdate, [&] { world.RemoveFrameHook(handle); });
    int later = 0;
    world.AddFrameHook(Engine::FramePhase::AfterUpdate, [&] { ++later; });
    Frames(1);
    EXPECT_EQ(later, 1);
}

TEST_F(FrameTest, HookAddingHooksKeepsRunningSafely) {
    bool first = true;
    // Small captures: the closure lives inside the std::function, i.e. inside the hook list.
    world.AddFrameHook(Engine::FramePhase::AfterUpdate, [this, &first] {
        if (first) {
            // Eight additions can make the hook list grow and move its storage while this closure
            // is still running from it.
            for (int i = 0; i < 8; ++i) {
                world.AddFrameHook(Engine::FramePhase::Render, [this] { calls.push_back("added"); });
            }
        }
        first = false; // reads the hook's own captures after the additions
    });
    Frames(1);
    EXPECT_FALSE(first);
    // The added Render hooks may already have run in the frame they were added in, so the log is
    // emptied and a full second frame is counted. first is false by then, so the number stays at
    // 8.
    Take();
    Frames(1);
    EXPECT_EQ(Take().size(), 8u) << "every added hook runs once a frame";
}

} // namespace
} // namespace EngineTest

namespace EngineTest {
namespace {

TEST_F(FrameTest, AFailingStartOrUpdateIsLoggedAndTheFrameGoesOn) {
    Engine::LogCapture capture;
    auto& a = Make("A");
    AddProbe(a).On(Hook::Start, [] { throw std::logic_error("No levels found on scene!"); });
    auto& b = Make("B");
    AddProbe(b).On(Hook::Update, [] { throw std::runtime_error("broken update"); });
    Take();
    Frames();
    // The probe records a call before running its action, so the failing calls are listed too. A
    // goes on to Update after its failed Start, and B to LateUpdate after its failed Update.
    EXPECT_THAT(Take(),
                ElementsAre("A:Start", "B:Start", "A:Update", "B:Update", "A:LateUpdate", "B:LateUpdate"));
    EXPECT_THAT(capture.Errors(), ElementsAre("Probe.Start failed on A: No levels found on scene!",
                                              "Probe.Update failed on B: broken update"));
}

} // namespace
} // namespace EngineTest

namespace EngineTest {
namespace {

Engine::Coroutine FailOnTheNextFrame() {
    co_await Engine::NextFrame{};
    throw Engine::AssetError("templates/Bus.json", "/object/name", "a field \"name\"");
}

TEST_F(FrameTest, BrokenDataEndsTheFrameInsteadOfBeingLogged) {
    Engine::LogCapture capture;
    auto& a = Make("A");
    AddProbe(a).On(Hook::Start,
                   [] { throw Engine::AssetError("templates/Bus.json", "/object", "a field \"object\""); });
    // B is there to show that its Start is not reached once A has thrown.
    AddProbe(Make("B"));
    Take();
    EXPECT_THROW(Frames(), Engine::AssetError);
    EXPECT_THAT(Take(), ElementsAre("A:Start")) << "nothing else runs in that frame";
    EXPECT_TRUE(capture.Errors().empty());
}

TEST_F(FrameTest, BrokenDataInACoroutineEndsTheFrame) {
    Engine::LogCapture capture;
    Probe& probe = AddProbe(Make("A"));
    // Gets Start done first; the routine then passes its wait and throws in the second frame, out
    // of Step and not out of StartCoroutine.
    Frames();
    probe.StartCoroutine(FailOnTheNextFrame());
    EXPECT_THROW(Frames(), Engine::AssetError);
    EXPECT_TRUE(capture.Errors().empty());
    EXPECT_EQ(world.RunningCoroutineCount(), 0u) << "the routine is over";
}

// Behaviours that override one of the two frame calls; the engine stops calling the other.
class OnlyUpdate final : public Engine::Behaviour {
    BUSBAY_COMPONENT(OnlyUpdate)
public:
    int Calls = 0;

protected:
    void Update() override { ++Calls; }
};
class OnlyLateUpdate final : public Engine::Behaviour {
    BUSBAY_COMPONENT(OnlyLateUpdate)
public:
    int Calls = 0;

protected:
    void LateUpdate() override { ++Calls; }
};

TEST_F(FrameTest, ABehaviourOverridingOneFrameCallKeepsGettingItAcrossDisableAndEnable) {
    auto& early = Make("Early").AddComponent<OnlyUpdate>();
    auto& late = Make("Late").AddComponent<OnlyLateUpdate>();
    Frames(3);
    late.SetEnabled(false);
    early.SetEnabled(false);
    Frames(1);
    late.SetEnabled(true);
    early.SetEnabled(true);
    Frames(3);
    // Three frames before and three after the pause make 6; the frame spent disabled adds none.
    EXPECT_EQ(early.Calls, 6);
    EXPECT_EQ(late.Calls, 6);
}

// What a behaviour sees of "its" world from inside a frame: the current world and context, its
// time, its input, its interface system, and where a destruction it asks for goes.
class WorldWatcher final : public Engine::Behaviour {
    BUSBAY_COMPONENT(WorldWatcher)
public:
    std::vector<const Engine::World*> Seen;
    std::vector<const Engine::EngineContext*> Contexts;
    std::vector<uint64_t> Frames;
    std::vector<bool> SpaceHeld;
    std::vector<const Engine::UiSystem*> Interfaces;
    Engine::GameObject* Doomed = nullptr;

protected:
    void Update() override {
        Seen.push_back(&Engine::World::Current());
        Contexts.push_back(&Engine::EngineContext::Current());
        Frames.push_back(Engine::Time::FrameCount());
        SpaceHeld.push_back(Engine::Input::GetKey(Engine::Key::Space));
        Interfaces.push_back(Engine::UiSystem::Of(Engine::World::Current()));
        if (Doomed) {
            // The exchange clears Doomed, so the destruction is asked for once and not again in
            // later frames.
            Engine::Destroy(*std::exchange(Doomed, nullptr));
        }
    }
};

TEST_F(FrameTest, TwoWorldsSteppedInTurnEachSeeOnlyThemselves) {
    // `world` was made first; `newer` (and its context) is current from its making on. Only
    // the older world's player holds Space.
    Engine::UiSystem olderUi(world);
    Engine::InputState olderInput;
    olderInput.KeyDown(Engine::Key::Space);
    // Names its context, whereas the call for newerInput goes to whichever context is current, by
    // then that of newer.
    Engine::Input::SetState(world.Context(), &olderInput);
    Engine::VirtualClock newerClock;
    Engine::World newer(newerClock);
    Engine::UiSystem newerUi(newer);
    Engine::InputState newerInput;
    Engine::Input::SetState(&newerInput);
    auto& older = Make("Older").AddComponent<WorldWatcher>();
    auto& olderVictim = Make("OlderVictim");
    // Made while `newer` is current: it goes into `newer`'s scene.
    auto& mine = newer.CreateGameObject("Newer").AddComponent<WorldWatcher>();
    older.Doomed = &olderVictim;
    ASSERT_EQ(&Engine::World::Current(), &newer);

    // newer takes two steps for each one of world, so the frame counts end at 6 and 3 and can't be
    // mistaken for each other.
    for (int i = 0; i < 3; ++i) {
        clock.Advance(FRAME);
        world.Step();
        EXPECT_EQ(&Engine::World::Current(), &newer) << "the world current before is current again";
        newerClock.Advance(FRAME);
        newer.Step();
        newerClock.Advance(FRAME);
        newer.Step();
    }
    // Each also holds for an empty list; the frame lists below, with 3 and 6 entries, show that
    // the watchers did run.
    EXPECT_THAT(older.Seen, ::testing::Each(&world));
    EXPECT_THAT(mine.Seen, ::testing::Each(&newer));
    EXPECT_THAT(older.Contexts, ::testing::Each(&world.Context()))
        << "the facades speak for the world stepped";
    EXPECT_THAT(mine.Contexts, ::testing::Each(&newer.Context()));
    EXPECT_THAT(older.SpaceHeld, ::testing::Each(true));
    EXPECT_THAT(mine.SpaceHeld, ::testing::Each(false)) << "the older world's key is not the newer's";
    EXPECT_THAT(older.Interfaces, ::testing::Each(&olderUi));
    EXPECT_THAT(mine.Interfaces, ::testing::Each(&newerUi));
    EXPECT_THAT(older.Frames, ElementsAre(1, 2, 3)) << "the older world's time, not the newer's";
    EXPECT_THAT(mine.Frames, ElementsAre(1, 2, 3, 4, 5, 6));
    EXPECT_TRUE(world.ActiveScene().Find("Older"));
    EXPECT_FALSE(world.ActiveScene().Find("OlderVictim")) << "destroyed in the world that asked";
    EXPECT_TRUE(newer.ActiveScene().Find("Newer"));
}

} // namespace
} // namespace EngineTest
