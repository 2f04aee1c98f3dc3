/*
 * Checks how coroutine tasks wait, resume, pass on values and failures, and end at shutdown. The
 * small coroutines at the top are the subjects: each runs at once up to its first wait, and goes
 * on when a later world step finds its delay over. They report through pointers or shared flags
 * supplied by the test, so whatever those point to must live as long as the coroutine can still
 * run. The tests drive time with Frames or their own clock, so no real waiting takes place.
 */
#include "platform/engine/Task.hpp"

#include "platform/engine/Application.hpp"
#include "platform/engine/Log.hpp"
#include "platform/engine/Time.hpp"

#include "platform/engine/EngineFixture.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

namespace EngineTest {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

/// Where and when a task resumed.
struct Resumed {
    uint64_t Frame = 0;
    std::thread::id Thread;
};

// The pointers are copied into the coroutine's frame but not what they point to, so out and log
// must outlive the wait.
Engine::Task<> RecordResume(int milliseconds, Resumed* out, CallLog* log) {
    co_await Engine::Delay(milliseconds);
    out->Frame = Engine::Time::FrameCount();
    out->Thread = std::this_thread::get_id();
    log->push_back("Task");
}

Engine::Task<int> Compute(int value) {
    // 20 ms is longer than one 1/60 s frame (16.7 ms) and shorter than two (33.3 ms), so the tests
    // using this run two frames.
    co_await Engine::Delay(20);
    co_return value * 2;
}

Engine::Task<> UseComputed(int* out) {
    *out = co_await Compute(21);
}

Engine::Task<> Fail(bool atOnce) {
    // With atOnce the exception is thrown before any suspension, while the caller is still inside
    // the call. Otherwise it is thrown from a later world step. Both paths must deliver it the
    // same way.
    if (!atOnce) {
        co_await Engine::Delay(10);
    }
    throw std::runtime_error("poll failed");
}

Engine::Task<> CatchFailure(bool atOnce, std::string* caught) {
    try {
        co_await Fail(atOnce);
    } catch (const std::runtime_error& e) {
        *caught = e.what();
    }
}

/// Set when a task's frame is destroyed; shared because the frame may outlive the test body.
struct FrameGuard {
    // The flag is shared between test and coroutine, so whichever ends last can still use it.
    std::shared_ptr<bool> Destroyed;
    ~FrameGuard() { *Destroyed = true; }
};

Engine::Task<> InnerWait(std::shared_ptr<bool> destroyed, bool* resumed) {
    // A local of the coroutine lives in its frame, so the guard's destructor runs when the frame
    // is freed, even if the code after the wait never runs.
    FrameGuard guard{std::move(destroyed)};
    co_await Engine::Delay(1000);
    *resumed = true;
}

Engine::Task<> OuterWait(std::shared_ptr<bool> innerDestroyed, std::shared_ptr<bool> outerDestroyed,
                         bool* resumed) {
    FrameGuard guard{std::move(outerDestroyed)};
    // The outer task has no delay of its own; it stays suspended for as long as the inner one
    // does.
    co_await InnerWait(std::move(innerDestroyed), resumed);
    *resumed = true;
}

// The task is taken by reference, and the coroutine keeps just that reference, so the shared task
// must outlive every coroutine awaiting it.
Engine::Task<> AwaitShared(const Engine::Task<int>& shared, int* out) {
    *out = co_await shared;
}

class TaskTest : public EngineFixture {};

TEST_F(TaskTest, DelayResumesInTheFramesTaskStepOnceItsRealTimeHasPassed) {
    struct Case {
        const char* Name;
        int StartAfterFrames;
        int Milliseconds;
        double TimeScale;
        uint64_t ResumeFrame;
    };
    // Frames are 1/60 s: 100 ms is exactly six of them.
    const Case cases[] = {
        {"100 ms from the start", 0, 100, 1.0, 6},
        {"100 ms from frame 3", 3, 100, 1.0, 9},
        {"50 ms", 0, 50, 1.0, 3},
        {"under a frame", 0, 10, 1.0, 1},
        {"no delay", 0, 0, 1.0, 1},
        {"real time at time scale 0", 0, 100, 0.0, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case gets its own clock and world so that its frame count starts at 0 and its time
        // scale does not leak into the next case.
        Engine::VirtualClock caseClock;
        Engine::World caseWorld(caseClock);
        caseWorld.GetTime().TimeScale = c.TimeScale;
        auto step = [&] {
            caseClock.Advance(FRAME);
            caseWorld.Step();
        };
        for (int i = 0; i < c.StartAfterFrames; ++i) {
            step();
        }
        Resumed resumed;
        Engine::Task<> task = RecordResume(c.Milliseconds, &resumed, &calls);
        // The bound of 100 frames turns a task that never resumes into a failed comparison instead
        // of an endless loop.
        while (!task.IsDone() && caseWorld.GetTime().FrameCount < 100) {
            step();
        }
        // Started after frame 3, a 100 ms delay takes six more frames and resumes in frame 9. A
        // delay of 0 still waits for the next step, so it gives frame 1 and not 0.
        EXPECT_EQ(resumed.Frame, c.ResumeFrame);
        EXPECT_EQ(resumed.Thread, std::this_thread::get_id());
    }
}

TEST_F(TaskTest, TaskResumesAfterCoroutinesAndBeforeLateUpdate) {
    AddProbe(Make("A"));
    Frames(1);
    Resumed resumed;
    Engine::Task<> task = RecordResume(0, &resumed, &calls);
    // Drops the entries from A's creation and first frame, leaving just the order within the next
    // one.
    Take();
    Frames(1);
    EXPECT_THAT(Take(), ElementsAre("A:Update", "Task", "A:LateUpdate"));
}

TEST_F(TaskTest, AwaitingATaskOfIntYieldsItsValue) {
    int out = 0;
    Engine::Task<int> direct = Compute(5);
    Engine::Task<> user = UseComputed(&out);
    EXPECT_THROW((void)direct.Result(), std::logic_error) << "no result before the task finished";
    Frames(2);
    EXPECT_TRUE(user.IsDone());
    // Compute(21) gives 42 through the awaiting task, while Compute(5) gives 10 when its result is
    // read directly.
    EXPECT_EQ(out, 42);
    EXPECT_EQ(direct.Result(), 10);
}

TEST_F(TaskTest, FailureAfterADelayReachesTheAwaitingTaskAndIsNotLogged) {
    Engine::LogCapture capture;
    std::string caught;
    Engine::Task<> task = CatchFailure(false, &caught);
    Frames(2);
    EXPECT_TRUE(task.IsDone());
    EXPECT_EQ(caught, "poll failed");
    EXPECT_THAT(capture.Errors(), IsEmpty());
}

TEST_F(TaskTest, FailureBeforeTheFirstAwaitReachesTheAwaitingTaskAndIsNotLogged) {
    Engine::LogCapture capture;
    std::string caught;
    Engine::Task<> task = CatchFailure(true, &caught);
    // No frame has been run: the failure, the catch and the end of the outer task all happen
    // inside the call above.
    EXPECT_TRUE(task.IsDone());
    EXPECT_EQ(caught, "poll failed");
    EXPECT_THAT(capture.Errors(), IsEmpty());
}

TEST_F(TaskTest, FailureReadFromTheTaskIsKeptAndNotLogged) {
    Engine::LogCapture capture;
    Engine::Task<> task = Fail(false);
    Frames(2);
    ASSERT_TRUE(task.IsDone());
    EXPECT_THROW(task.Result(), std::runtime_error);
    // Letting go of the task is the moment at which an unread failure would be logged, so the log
    // is checked after this.
    task = {};
    EXPECT_THAT(capture.Errors(), IsEmpty());
}

TEST_F(TaskTest, FailureNobodyReadsIsLoggedOnceTheTaskIsGone) {
    Engine::LogCapture capture;
    { Engine::Task<> dropped = Fail(false); }
    // The handle is already gone when the 10 ms delay ends, so nobody can read the failure and the
    // log is the one place left for it.
    Frames(2);
    ASSERT_EQ(capture.Errors().size(), 1u);
    EXPECT_THAT(capture.Errors()[0], HasSubstr("poll failed"));
}

TEST_F(TaskTest, DroppedTaskStillRuns) {
    Resumed resumed;
    { Engine::Task<> dropped = RecordResume(50, &resumed, &calls); }
    // 50 ms is three frames of 1/60 s. The task finishes without a handle, so dropping the handle
    // does not cancel it.
    Frames(3);
    EXPECT_EQ(resumed.Frame, 3u);
}

TEST_F(TaskTest, EveryTaskAwaitingTheSameTaskResumes) {
    Engine::Task<int> shared = Compute(1);
    int first = 0;
    int second = 0;
    Engine::Task<> a = AwaitShared(shared, &first);
    Engine::Task<> b = AwaitShared(shared, &second);
    Frames(2);
    EXPECT_TRUE(a.IsDone());
    EXPECT_TRUE(b.IsDone());
    EXPECT_EQ(first, 2);
    EXPECT_EQ(second, 2);
}

TEST_F(TaskTest, ShutdownStopsPendingTasksWithoutResumingThemAndFreesTheirFrames) {
    auto innerDestroyed = std::make_shared<bool>(false);
    auto outerDestroyed = std::make_shared<bool>(false);
    bool resumed = false;
    Engine::Task<> outer = OuterWait(innerDestroyed, outerDestroyed, &resumed);
    Frames(3);
    EXPECT_TRUE(Engine::Application::IsPlaying());
    // Two coroutines are suspended but one is counted: the inner one waits on a delay, the outer
    // one on the inner.
    EXPECT_EQ(world.Tasks().PendingCount(), 1u);

    world.Shutdown();
    EXPECT_FALSE(Engine::Application::IsPlaying());
    EXPECT_TRUE(*innerDestroyed);
    EXPECT_TRUE(*outerDestroyed);
    // Cancelled and done are separate states; a stopped task did not finish, so IsDone stays
    // false.
    EXPECT_TRUE(outer.IsCancelled());
    EXPECT_FALSE(outer.IsDone());
    EXPECT_EQ(world.Tasks().PendingCount(), 0u);

    // A task that starts waiting after the stop never resumes either.
    auto lateDestroyed = std::make_shared<bool>(false);
    bool lateResumed = false;
    Engine::Task<> late = InnerWait(lateDestroyed, &lateResumed);
    // The frame is already freed when the call returns, as the stopped world takes no new waits.
    EXPECT_TRUE(*lateDestroyed);
    // Five seconds is well past both 1000 ms delays, so a wait still registered would resume in
    // this step.
    clock.Advance(5.0);
    world.Step();
    EXPECT_FALSE(resumed);
    EXPECT_FALSE(lateResumed);
}

} // namespace
} // namespace EngineTest
