/*
 * Runs small coroutines on a probe in a headless world and checks when they resume, what ends them
 * and what becomes of their errors. Routines report through a call log, a bool or a frame flag
 * owned by the test; StartCoroutine runs them up to their first wait, and Frames then drives them
 * on. The fixture has already run one frame, so the logs show the owner's Update and LateUpdate
 * around the routine's own entries. Pointers handed to a routine must stay valid until it finishes
 * or is stopped.
 */
#include "platform/engine/Coroutine.hpp"
#include "platform/engine/Log.hpp"
#include "platform/engine/Time.hpp"

#include "platform/engine/EngineFixture.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

namespace EngineTest {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

/// Set when a routine's frame is destroyed, finished or not; shared, since a frame may outlive
/// the test body until the world shuts down.
using FrameFlag = std::shared_ptr<bool>;

// A local of this type is destroyed with the coroutine frame, even when the routine is dropped
// while suspended, so its destructor is what reports the end. A routine whose body never began has
// no guard and leaves the flag false.
struct FrameGuard {
    FrameFlag Destroyed;
    ~FrameGuard() { *Destroyed = true; }
};

FrameFlag NewFlag() {
    return std::make_shared<bool>(false);
}

Engine::Coroutine LogEveryFrame(CallLog* log, std::string label, FrameFlag frameDestroyed) {
    FrameGuard guard{frameDestroyed};
    log->push_back(label + ":begin");
    for (;;) {
        co_await Engine::NextFrame{};
        log->push_back(label + ":tick");
    }
}

Engine::Coroutine NextFrameOnce(CallLog* log) {
    log->push_back("R:begin");
    co_await Engine::NextFrame{};
    log->push_back("R:resumed");
}

enum class WaitKind { Scaled, Realtime };

Engine::Coroutine WaitThenFlag(WaitKind kind, double seconds, bool* woke) {
    if (kind == WaitKind::Scaled) {
        co_await Engine::WaitForSeconds{seconds};
    } else {
        co_await Engine::WaitForSecondsRealtime{seconds};
    }
    *woke = true;
}

// The waits are built before the co_await: see WaitBuiltInsideTheAwaitFreesItsConditionOnce.
Engine::Coroutine WaitUntilThenFlag(std::function<bool()> condition, bool* woke) {
    Engine::WaitUntil wait{std::move(condition)};
    co_await std::move(wait);
    *woke = true;
}

Engine::Coroutine WaitWhileThenFlag(std::function<bool()> condition, bool* woke) {
    Engine::WaitWhile wait{std::move(condition)};
    co_await std::move(wait);
    *woke = true;
}

/// The spelling game code uses: the wait and its condition built inside the await expression,
/// with captures too large for std::function's inline buffer.
Engine::Coroutine WaitUntilBuiltInline(const bool* done, bool* woke) {
    const long a = 1;
    const long b = 2;
    // The sum is 1 + 2 == 3 and so always holds; only *done decides, and the two longs serve to
    // enlarge the closure.
    co_await Engine::WaitUntil{[done, a, b] { return *done && a + b == 3; }};
    *woke = true;
}

Engine::Coroutine Inner(CallLog* log, bool wait, bool fail) {
    log->push_back("inner:begin");
    if (wait) {
        co_await Engine::NextFrame{};
    }
    if (fail) {
        throw std::runtime_error("inner failed");
    }
    log->push_back("inner:end");
}

Engine::Coroutine Outer(CallLog* log, bool innerWaits, bool innerFails) {
    log->push_back("outer:begin");
    try {
        // A throw in Inner surfaces at this co_await, whether it came at once or a frame later, so
        // an ordinary catch handles both and outer:end is logged either way.
        co_await Inner(log, innerWaits, innerFails);
    } catch (const std::runtime_error& e) {
        log->push_back(std::string("outer:caught ") + e.what());
    }
    log->push_back("outer:end");
}

Engine::Coroutine Throwing(bool beforeFirstWait) {
    if (!beforeFirstWait) {
        // Having a co_await in its body makes the function a coroutine even on the path that skips
        // it, so the early throw also happens inside the routine.
        co_await Engine::NextFrame{};
    }
    throw std::runtime_error("boom");
}

class CoroutineTest : public EngineFixture {
protected:
    void SetUp() override {
        owner = &Make("Owner");
        probe = &AddProbe(*owner);
        // Gets Awake, OnEnable and Start out of the way, so a later frame adds just Owner:Update
        // and Owner:LateUpdate to the log.
        Frames(1);
        Take();
    }

    Engine::GameObject* owner = nullptr;
    Probe* probe = nullptr;
};

TEST_F(CoroutineTest, NextFrameResumesInTheNextFramesCoroutineStepBetweenUpdateAndLateUpdate) {
    // Starting from within Update puts R:begin straight after Owner:Update. The coroutine step of
    // that same frame must leave the new routine alone, because NextFrame means the frame after
    // the one it was awaited in.
    probe->On(Hook::Update, [this] { probe->StartCoroutine(NextFrameOnce(&calls)); });
    Frames(1);
    // An empty action replaces the starter; otherwise the next frame would start a second routine.
    probe->On(Hook::Update, nullptr);
    EXPECT_THAT(Take(), ElementsAre("Owner:Update", "R:begin", "Owner:LateUpdate"));

    Frames(1);
    EXPECT_THAT(Take(), ElementsAre("Owner:Update", "R:resumed", "Owner:LateUpdate"));
    EXPECT_EQ(world.RunningCoroutineCount(), 0u);
}

TEST_F(CoroutineTest, TimedWaitsWakeAfterTheirTimeOnTheirClock) {
    struct Case {
        const char* Name;
        WaitKind Kind;
        double Seconds;
        double TimeScale;
        int FramesToWake; // 0: never
    };
    // At 1/60 s a frame, 1 s of scaled time takes 60 frames at scale 1 and 60 / 0.5 = 120 at scale
    // 0.5. The realtime rows need 0.5 * 60 = 30 frames at either scale.
    const Case cases[] = {
        {"scaled at 1", WaitKind::Scaled, 1.0, 1.0, 60},
        {"scaled at 0.5", WaitKind::Scaled, 1.0, 0.5, 120},
        {"scaled at 0", WaitKind::Scaled, 1.0, 0.0, 0},
        {"realtime at 0", WaitKind::Realtime, 0.5, 0.0, 30},
        {"realtime at 2", WaitKind::Realtime, 0.5, 2.0, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Engine::Time::SetTimeScale(static_cast<float>(c.TimeScale));
        bool woke = false;
        probe->StartCoroutine(WaitThenFlag(c.Kind, c.Seconds, &woke));
        if (c.FramesToWake == 0) {
            Frames(600);
            EXPECT_FALSE(woke);
            // The routine still holds the address of this round's woke, so it has to end before
            // the variable goes out of scope.
            probe->StopAllCoroutines();
            Frames(1);
            continue;
        }
        Frames(c.FramesToWake - 1);
        EXPECT_FALSE(woke);
        Frames(1);
        EXPECT_TRUE(woke);
    }
}

TEST_F(CoroutineTest, ScaledWaitStandsStillAtTimeScaleZeroAndResumesCountingAtOne) {
    Engine::Time::SetTimeScale(0.0f);
    bool woke = false;
    probe->StartCoroutine(WaitThenFlag(WaitKind::Scaled, 1.0, &woke));
    Frames(1000);
    EXPECT_FALSE(woke);

    world.GetTime().TimeScale = 1.0;
    Frames(59);
    EXPECT_FALSE(woke);
    Frames(1);
    EXPECT_TRUE(woke);
}

TEST_F(CoroutineTest, WaitConditionsAreEvaluatedOncePerFrame) {
    for (bool waitWhile : {false, true}) {
        SCOPED_TRACE(waitWhile ? "WaitWhile" : "WaitUntil");
        int evaluations = 0;
        bool done = false;
        bool woke = false;
        // WaitWhile ends when its condition turns false and WaitUntil when it turns true, so the
        // result is inverted for one of them and done = true wakes both.
        auto condition = [&, waitWhile] {
            ++evaluations;
            return waitWhile ? !done : done;
        };
        probe->StartCoroutine(waitWhile ? WaitWhileThenFlag(condition, &woke)
                                        : WaitUntilThenFlag(condition, &woke));
        Frames(5);
        // Five frames give five calls; an extra check made when the routine starts would make it
        // six.
        EXPECT_EQ(evaluations, 5);
        EXPECT_FALSE(woke);

        done = true;
        Frames(1);
        EXPECT_TRUE(woke);
        Frames(3);
        EXPECT_EQ(evaluations, 6) << "a finished wait is not evaluated again";
    }
}

// Nothing here measures the freeing itself: a condition freed twice could only show as a crash or
// in a memory checker, so the test runs the wait to its end and one frame past it.
TEST_F(CoroutineTest, WaitBuiltInsideTheAwaitFreesItsConditionOnce) {
    bool done = false;
    bool woke = false;
    probe->StartCoroutine(WaitUntilBuiltInline(&done, &woke));
    Frames(2);
    done = true;
    Frames(1);
    EXPECT_TRUE(woke);
    Frames(1);
}

TEST_F(CoroutineTest, AwaitedRoutineRunsInsideItsCallerToItsEnd) {
    struct Case {
        const char* Name;
        bool InnerWaits;
        bool InnerFails;
        std::vector<std::string> AtStart;
        std::vector<std::string> NextFrame;
    };
    const Case cases[] = {
        {"inner waits a frame", true, false, {"outer:begin", "inner:begin"}, {"inner:end", "outer:end"}},
        {"inner finishes at once",
         false,
         false,
         {"outer:begin", "inner:begin", "inner:end", "outer:end"},
         {}},
        {"inner fails after a frame",
         true,
         true,
         {"outer:begin", "inner:begin"},
         {"outer:caught inner failed", "outer:end"}},
        {"inner fails at once",
         false,
         true,
         {"outer:begin", "inner:begin", "outer:caught inner failed", "outer:end"},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Engine::LogCapture capture;
        // The routine keeps &calls across the Take calls. This works because Take empties the log
        // but leaves the same object in place.
        probe->StartCoroutine(Outer(&calls, c.InnerWaits, c.InnerFails));
        EXPECT_EQ(Take(), c.AtStart);
        Frames(1);
        CallLog next = Take();
        std::erase_if(next, [](const std::string& s) { return s.starts_with("Owner:"); });
        EXPECT_EQ(next, c.NextFrame);
        EXPECT_EQ(world.RunningCoroutineCount(), 0u);
        EXPECT_THAT(capture.Errors(), IsEmpty()) << "a caught failure is not logged";
    }
}

TEST_F(CoroutineTest, StopCoroutineEndsOnlyThatRoutine) {
    FrameFlag stoppedFrame = NewFlag();
    FrameFlag keptFrame = NewFlag();
    Engine::CoroutineHandle stopped = probe->StartCoroutine(LogEveryFrame(&calls, "S", stoppedFrame));
    probe->StartCoroutine(LogEveryFrame(&calls, "K", keptFrame));
    ASSERT_TRUE(stopped);
    Frames(1);
    EXPECT_EQ(world.RunningCoroutineCount(), 2u);

    probe->StopCoroutine(stopped);
    probe->StopCoroutine(stopped);                   // twice: ignored
    probe->StopCoroutine(Engine::CoroutineHandle{}); // no routine: ignored
    EXPECT_EQ(world.RunningCoroutineCount(), 1u);
    Take();
    Frames(2);
    CallLog log = Take();
    EXPECT_EQ(std::count(log.begin(), log.end(), "S:tick"), 0);
    EXPECT_EQ(std::count(log.begin(), log.end(), "K:tick"), 2);
    // Read two frames after the stop, so the test leaves open when in that time the frame is
    // freed.
    EXPECT_TRUE(*stoppedFrame) << "a stopped routine's frame is freed";
    EXPECT_FALSE(*keptFrame);
}

TEST_F(CoroutineTest, DeactivatingTheOwnersObjectEndsItsRoutinesForGood) {
    auto& child = Make("Child", owner);
    Probe& childProbe = AddProbe(child);
    FrameFlag ownerFrame = NewFlag();
    FrameFlag childFrame = NewFlag();
    probe->StartCoroutine(LogEveryFrame(&calls, "O", ownerFrame));
    childProbe.StartCoroutine(LogEveryFrame(&calls, "C", childFrame));
    Frames(1);

    owner->SetActive(false);
    Frames(1);
    // A frame has passed while inactive, and the object is active again before ticks are counted:
    // routines that were merely paused would tick here and fail the test.
    owner->SetActive(true);
    Take();
    Frames(3);
    CallLog log = Take();
    EXPECT_EQ(std::count(log.begin(), log.end(), "O:tick"), 0);
    EXPECT_EQ(std::count(log.begin(), log.end(), "C:tick"), 0) << "a child's routines end with its parent";
    EXPECT_TRUE(*ownerFrame);
    EXPECT_TRUE(*childFrame);
    EXPECT_EQ(world.RunningCoroutineCount(), 0u);
}

TEST_F(CoroutineTest, DisablingTheBehaviourKeepsItsRoutinesRunning) {
    FrameFlag frame = NewFlag();
    probe->StartCoroutine(LogEveryFrame(&calls, "R", frame));
    probe->SetEnabled(false);
    Take();
    Frames(2);
    EXPECT_THAT(Take(), ElementsAre("R:tick", "R:tick"));
}

TEST_F(CoroutineTest, DestroyingTheOwnerEndsItsRoutinesAtTheEndOfTheFrame) {
    FrameFlag frame = NewFlag();
    probe->StartCoroutine(LogEveryFrame(&calls, "R", frame));
    // Destroy only requests: the owner still gets this frame's Update, routine step and LateUpdate
    // before it is disabled and destroyed.
    Engine::Destroy(*owner);
    Frames(1);
    EXPECT_THAT(Take(), ElementsAre("R:begin", "Owner:Update", "R:tick", "Owner:LateUpdate",
                                    "Owner:OnDisable", "Owner:OnDestroy"));
    EXPECT_TRUE(*frame);
    EXPECT_EQ(world.RunningCoroutineCount(), 0u);
    Frames(2);
    EXPECT_THAT(Take(), IsEmpty());
}

TEST_F(CoroutineTest, StartingOnAnInactiveObjectIsLoggedAndRefused) {
    Engine::LogCapture capture;
    owner->SetActive(false);
    // Drops the Owner:OnDisable entry from the deactivation, so the empty log below speaks for the
    // routine alone.
    Take();
    Engine::CoroutineHandle handle = probe->StartCoroutine(LogEveryFrame(&calls, "R", NewFlag()));
    EXPECT_FALSE(handle);
    EXPECT_THAT(Take(), IsEmpty()) << "the refused routine's body never runs";
    EXPECT_TRUE(capture.Contains("Owner")) << "the message names the object";
    EXPECT_EQ(world.RunningCoroutineCount(), 0u);
}

TEST_F(CoroutineTest, ThrowingRoutineIsEndedAndLogged) {
    for (bool beforeFirstWait : {true, false}) {
        SCOPED_TRACE(beforeFirstWait ? "before its first wait" : "after a wait");
        Engine::LogCapture capture;
        probe->StartCoroutine(Throwing(beforeFirstWait));
        // The early throw happens inside StartCoroutine and the late one in the first frame; the
        // second frame shows that neither is reported again.
        Frames(2);
        ASSERT_EQ(capture.Errors().size(), 1u);
        EXPECT_THAT(capture.Errors()[0], ::testing::HasSubstr("boom"));
        EXPECT_THAT(capture.Errors()[0], ::testing::HasSubstr("Probe"));
        EXPECT_EQ(world.RunningCoroutineCount(), 0u);
    }
}

} // namespace
} // namespace EngineTest
