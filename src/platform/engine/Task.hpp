#pragma once

#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

namespace Engine {

class TaskScheduler;

namespace Detail {

void ReportUnobservedTaskFailure(std::exception_ptr failure);

struct TaskStateBase;

/// A task frame awaiting another task, with its own state so a cancelled chain can be taken
/// down whole.
struct TaskContinuation {
    std::coroutine_handle<> Frame;
    std::shared_ptr<TaskStateBase> State;
};

struct TaskStateBase {
    bool Done = false;
    bool Cancelled = false;
    std::exception_ptr Failure;
    /// Set once someone has read the failure (awaited it or asked for the result).
    mutable bool FailureObserved = false;
    /// The frames awaiting this task, resumed in order when it completes.
    std::vector<TaskContinuation> Continuations;

    TaskStateBase() = default;
    TaskStateBase(const TaskStateBase&) = delete;
    TaskStateBase& operator=(const TaskStateBase&) = delete;
    ~TaskStateBase() {
        // Nobody will ever see this failure: say so rather than lose it.
        if (Failure && !FailureObserved) {
            ReportUnobservedTaskFailure(Failure);
        }
    }
};

template <class T>
struct TaskState : TaskStateBase {
    std::optional<T> Value;
};

template <>
struct TaskState<void> : TaskStateBase {};

template <class T>
struct TaskPromiseBase {
    std::shared_ptr<TaskState<T>> State = std::make_shared<TaskState<T>>();
    void return_value(T value) { State->Value = std::move(value); }
};

template <>
struct TaskPromiseBase<void> {
    std::shared_ptr<TaskState<void>> State = std::make_shared<TaskState<void>>();
    void return_void() noexcept {}
};

} // namespace Detail

/// An asynchronous routine resumed on the main thread (C++20 coroutine). It starts at once and
/// runs until its first `co_await`: `Delay(ms)` resumes it from the frame's task step once that
/// much real time has passed; awaiting another Task resumes it when that one completes. The
/// frame lives on its own: dropping the Task object does not stop it. Pending tasks stop, without
/// resuming, when the application stops running. A failure inside a task is kept in it and
/// re-thrown to whoever awaits it or reads its result; a failure nobody reads is logged once the
/// last handle on the task is gone.
template <class T = void>
class [[nodiscard]] Task {
public:
    struct promise_type : Detail::TaskPromiseBase<T> {
        Task get_return_object() { return Task(this->State); }
        std::suspend_never initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() const noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept {
                auto state = h.promise().State;
                state->Done = true;
                auto continuations = std::move(state->Continuations);
                state->Continuations.clear();
                h.destroy();
                if (continuations.empty()) {
                    return std::noop_coroutine();
                }
                // Every awaiter resumes, in the order it began to wait; the last by transfer.
                for (size_t i = 0; i + 1 < continuations.size(); ++i) {
                    continuations[i].Frame.resume();
                }
                return continuations.back().Frame;
            }
            void await_resume() const noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void unhandled_exception() noexcept;
    };

    Task() = default;

    bool IsDone() const { return _state && _state->Done; }
    bool IsCancelled() const { return _state && _state->Cancelled; }
    /// The result of a finished Task<T>; throws its failure if it failed.
    decltype(auto) Result() const {
        if (!_state || !_state->Done) {
            throw std::logic_error("Task result read before the task finished");
        }
        if (_state->Failure) {
            _state->FailureObserved = true;
            std::rethrow_exception(_state->Failure);
        }
        if constexpr (!std::is_void_v<T>) {
            return *_state->Value;
        }
    }

    struct Awaiter {
        std::shared_ptr<Detail::TaskState<T>> State;
        bool await_ready() const noexcept { return !State || State->Done; }
        template <class P>
        void await_suspend(std::coroutine_handle<P> awaiting) {
            State->Continuations.push_back({awaiting, awaiting.promise().State});
        }
        decltype(auto) await_resume() const {
            if (State->Failure) {
                State->FailureObserved = true;
                std::rethrow_exception(State->Failure);
            }
            if constexpr (!std::is_void_v<T>) {
                return std::move(*State->Value);
            }
        }
    };
    Awaiter operator co_await() const { return Awaiter{_state}; }

private:
    explicit Task(std::shared_ptr<Detail::TaskState<T>> state)
        : _state(std::move(state)) {}
    std::shared_ptr<Detail::TaskState<T>> _state;
};

namespace Detail {
void RegisterDelay(std::coroutine_handle<> frame, std::shared_ptr<TaskStateBase> state, double seconds);
} // namespace Detail

template <class T>
void Task<T>::promise_type::unhandled_exception() noexcept {
    // Kept in the task; logged only if no one ever reads it.
    this->State->Failure = std::current_exception();
}

/// Suspends a task for `milliseconds` of real time; resumed on the main thread.
struct Delay {
    explicit Delay(int milliseconds)
        : Seconds(milliseconds / 1000.0) {}
    double Seconds;
    bool await_ready() const noexcept { return false; }
    template <class P>
    void await_suspend(std::coroutine_handle<P> frame) const {
        Detail::RegisterDelay(frame, frame.promise().State, Seconds);
    }
    void await_resume() const noexcept {}
};

/// Holds the tasks waiting on a delay and resumes them from the frame's task step.
class TaskScheduler {
public:
    explicit TaskScheduler(const double& realTime)
        : _realTime(realTime) {}
    ~TaskScheduler();
    TaskScheduler(const TaskScheduler&) = delete;
    TaskScheduler& operator=(const TaskScheduler&) = delete;

    void Add(std::coroutine_handle<> frame, std::shared_ptr<Detail::TaskStateBase> state, double seconds);
    /// Resumes every task whose delay has passed, in the order of their due times.
    void RunDue();
    /// Drops every waiting task without resuming it (the application stopped).
    void CancelAll();
    size_t PendingCount() const { return _waiting.size(); }

private:
    struct Waiting {
        double Due;
        uint64_t Order;
        std::coroutine_handle<> Frame;
        std::shared_ptr<Detail::TaskStateBase> State;
    };
    const double& _realTime;
    std::vector<Waiting> _waiting;
    std::vector<Waiting> _due;
    uint64_t _nextOrder = 0;
    bool _stopped = false;
};

} // namespace Engine
