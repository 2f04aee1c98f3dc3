/*
 * Keeps coroutines that wait on a delay and either resumes them when due or destroys them when the
 * application stops. An awaited delay hands over its suspended frame and task state, which stay in
 * the waiting list until `RunDue` or `CancelAll` takes them out. Stopping is final: a delay added
 * afterwards is cancelled at once.
 */
#include "platform/engine/Task.hpp"

#include "platform/engine/Log.hpp"
#include "platform/engine/World.hpp"

#include <algorithm>

namespace Engine {
namespace Detail {

void ReportUnobservedTaskFailure(std::exception_ptr failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        Log::Error(std::string("Task failed: ") + e.what());
    } catch (...) {
        Log::Error("Task failed");
    }
}

void RegisterDelay(std::coroutine_handle<> frame, std::shared_ptr<TaskStateBase> state, double seconds) {
    World* world = World::TryCurrent();
    if (!world) {
        // Thrown while the task is suspending, so it surfaces inside that task at its `co_await`.
        throw std::logic_error("Delay awaited with no running world");
    }
    world->Tasks().Add(frame, std::move(state), seconds);
}

} // namespace Detail

TaskScheduler::~TaskScheduler() {
    CancelAll();
}

void TaskScheduler::Add(std::coroutine_handle<> frame, std::shared_ptr<Detail::TaskStateBase> state,
                        double seconds) {
    if (_stopped) {
        // The application has stopped: the task never resumes.
        _waiting.push_back({0.0, _nextOrder++, frame, std::move(state)});
        CancelAll();
        return;
    }
    _waiting.push_back({_realTime + std::max(0.0, seconds), _nextOrder++, frame, std::move(state)});
}

void TaskScheduler::RunDue() {
    if (_waiting.empty()) {
        return;
    }
    _due.clear();
    for (auto it = _waiting.begin(); it != _waiting.end();) {
        // The tolerance absorbs rounding: 0.1 + 0.2 gives slightly more than 0.3, yet is due at
        // 0.3.
        if (it->Due <= _realTime + 1e-9) {
            _due.push_back(std::move(*it));
            it = _waiting.erase(it);
        } else {
            ++it;
        }
    }
    std::sort(_due.begin(), _due.end(), [](const Waiting& a, const Waiting& b) {
        return a.Due != b.Due ? a.Due < b.Due : a.Order < b.Order;
    });
    // Due tasks have already left `_waiting`, so a resumed task may add a new delay without
    // disturbing this loop; that delay waits for the next call.
    for (auto& w : _due) {
        // Released first, or the state of a task that finishes here would live until the list is
        // cleared, holding back the report of an unread failure.
        w.State.reset();
        w.Frame.resume();
    }
    _due.clear();
}

void TaskScheduler::CancelAll() {
    _stopped = true;
    auto waiting = std::move(_waiting);
    _waiting.clear();
    for (auto& w : waiting) {
        // Take the chain down from the waiting frame up through every task awaiting it.
        std::vector<Detail::TaskContinuation> stack{{w.Frame, std::move(w.State)}};
        while (!stack.empty()) {
            Detail::TaskContinuation current = std::move(stack.back());
            stack.pop_back();
            current.State->Cancelled = true;
            for (auto& c : current.State->Continuations) {
                stack.push_back(std::move(c));
            }
            current.State->Continuations.clear();
            // Comes last: the awaiting frames have been moved to the stack, and `current` still
            // holds the state after the frame is gone.
            current.Frame.destroy();
        }
    }
}

} // namespace Engine
