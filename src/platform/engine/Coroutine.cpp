/*
 * Turns each co_await operand into state the scheduler can poll. For a timed or conditional wait,
 * FillWait writes the kind, the current frame and a target or condition into the routine's
 * promise. Awaiting another routine links the two promises instead, and the awaiter, which lives
 * in the parent's frame, owns the inner one.
 */
#include "platform/engine/Coroutine.hpp"

#include "platform/engine/World.hpp"

namespace Engine {
namespace Detail {
namespace {
const TimeState& Now() {
    return World::Current().GetTime();
}
} // namespace

void FillWait(CoroutineWait& wait, const NextFrame&) {
    wait.WaitKind = CoroutineWait::Kind::NextFrame;
    wait.Frame = Now().FrameCount;
    wait.Condition = nullptr;
}

void FillWait(CoroutineWait& wait, const WaitForSeconds& w) {
    wait.WaitKind = CoroutineWait::Kind::ScaledSeconds;
    wait.Frame = Now().FrameCount;
    // The target is absolute: a 2 second wait begun at scaled time 10 is over at 12.
    wait.Target = Now().ScaledTime + w.Seconds;
    wait.Condition = nullptr;
}

void FillWait(CoroutineWait& wait, const WaitForSecondsRealtime& w) {
    wait.WaitKind = CoroutineWait::Kind::RealSeconds;
    wait.Frame = Now().FrameCount;
    wait.Target = Now().RealTime + w.Seconds;
    wait.Condition = nullptr;
}

void FillWait(CoroutineWait& wait, WaitUntil&& w) {
    wait.WaitKind = CoroutineWait::Kind::Until;
    wait.Frame = Now().FrameCount;
    wait.Condition = std::move(w.Condition);
}

void FillWait(CoroutineWait& wait, WaitWhile&& w) {
    wait.WaitKind = CoroutineWait::Kind::Until;
    wait.Frame = Now().FrameCount;
    wait.Condition = [c = std::move(w.Condition)] { return !c(); };
}

} // namespace Detail

Coroutine::promise_type::RoutineAwaiter Coroutine::promise_type::await_transform(Coroutine&& child) {
    Wait.WaitKind = CoroutineWait::Kind::Routine;
    return RoutineAwaiter{child.Release()};
}

bool Coroutine::promise_type::RoutineAwaiter::await_suspend(
    std::coroutine_handle<promise_type> parent) noexcept {
    // The inner routine starts at once, inside its parent; the scheduler then steps the
    // innermost routine of a chain.
    parent.promise().Child = ChildHandle;
    ChildHandle.promise().Parent = parent;
    ChildHandle.resume();
    if (ChildHandle.done()) {
        // The inner routine ended without waiting. Unlinking it keeps the scheduler from stepping
        // a finished frame, and false lets the parent go on at once.
        parent.promise().Child = {};
        return false;
    }
    return true;
}

void Coroutine::promise_type::RoutineAwaiter::await_resume() {
    // Rethrows inside the awaiting routine, which may catch it; otherwise it becomes that
    // routine's own failure and climbs towards the root.
    if (ChildHandle && ChildHandle.promise().Failure) {
        std::rethrow_exception(ChildHandle.promise().Failure);
    }
}

Coroutine::promise_type::RoutineAwaiter::~RoutineAwaiter() {
    if (ChildHandle) {
        ChildHandle.destroy();
    }
}

} // namespace Engine
