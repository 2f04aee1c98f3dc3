#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

namespace Engine {

/// What a suspended routine waits for. Checked once per frame in the frame's coroutine step.
struct CoroutineWait {
    enum class Kind { NextFrame, ScaledSeconds, RealSeconds, Until, Routine };
    Kind WaitKind = Kind::NextFrame;
    /// Frame in which the wait began; every wait lasts at least until the next frame.
    uint64_t Frame = 0;
    /// Target on the scaled clock (ScaledSeconds) or the real clock (RealSeconds), seconds.
    double Target = 0.0;
    std::function<bool()> Condition;
};

/// Waits until the next frame's coroutine step.
struct NextFrame {};
/// Waits for seconds of scaled game time: stands still while the time scale is 0.
struct WaitForSeconds {
    double Seconds;
};
/// Waits for seconds of real (unscaled) time.
struct WaitForSecondsRealtime {
    double Seconds;
};
// The two condition waits have constructors on purpose: g++ 12 destroys a brace-initialised
// aggregate temporary in a co_await operand twice, which would free the condition twice.

/// Waits until the condition holds; it is evaluated once per frame.
struct WaitUntil {
    explicit WaitUntil(std::function<bool()> condition)
        : Condition(std::move(condition)) {}
    std::function<bool()> Condition;
};
/// Waits while the condition holds; it is evaluated once per frame.
struct WaitWhile {
    explicit WaitWhile(std::function<bool()> condition)
        : Condition(std::move(condition)) {}
    std::function<bool()> Condition;
};

class Coroutine;

namespace Detail {
void FillWait(CoroutineWait& wait, const NextFrame&);
void FillWait(CoroutineWait& wait, const WaitForSeconds&);
void FillWait(CoroutineWait& wait, const WaitForSecondsRealtime&);
void FillWait(CoroutineWait& wait, WaitUntil&&);
void FillWait(CoroutineWait& wait, WaitWhile&&);
} // namespace Detail

/// A frame-stepped routine (C++20 coroutine) owned by a behaviour, started with
/// `Behaviour::StartCoroutine`. It may `co_await` NextFrame, WaitForSeconds,
/// WaitForSecondsRealtime, WaitUntil, WaitWhile, or another Coroutine (which then runs inside it
/// to its end). A routine that throws is ended and the failure is logged.
class [[nodiscard]] Coroutine {
public:
    struct promise_type {
        CoroutineWait Wait;
        /// The routine this one awaits, while it runs inside this one.
        std::coroutine_handle<promise_type> Child;
        std::coroutine_handle<promise_type> Parent;
        std::exception_ptr Failure;

        Coroutine get_return_object() {
            return Coroutine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { Failure = std::current_exception(); }

        struct WaitAwaiter {
            bool await_ready() const noexcept { return false; }
            void await_suspend(std::coroutine_handle<>) const noexcept {}
            void await_resume() const noexcept {}
        };

        template <class W>
        WaitAwaiter await_transform(W&& wait) {
            Detail::FillWait(Wait, std::forward<W>(wait));
            return {};
        }

        struct RoutineAwaiter {
            std::coroutine_handle<promise_type> ChildHandle;
            bool await_ready() const noexcept { return !ChildHandle || ChildHandle.done(); }
            bool await_suspend(std::coroutine_handle<promise_type> parent) noexcept;
            void await_resume();
            ~RoutineAwaiter();
        };

        RoutineAwaiter await_transform(Coroutine&& child);
    };

    using Handle = std::coroutine_handle<promise_type>;

    Coroutine() = default;
    Coroutine(Coroutine&& other) noexcept
        : _handle(std::exchange(other._handle, {})) {}
    Coroutine& operator=(Coroutine&& other) noexcept {
        if (this != &other) {
            Reset();
            _handle = std::exchange(other._handle, {});
        }
        return *this;
    }
    ~Coroutine() { Reset(); }

    bool Valid() const { return static_cast<bool>(_handle); }
    /// Hands the frame over to the scheduler.
    Handle Release() { return std::exchange(_handle, {}); }

private:
    explicit Coroutine(Handle handle)
        : _handle(handle) {}
    void Reset() {
        if (_handle) {
            _handle.destroy();
            _handle = {};
        }
    }
    Handle _handle;
};

/// Identifies a started routine for `StopCoroutine`. Zero is no routine.
struct CoroutineHandle {
    uint64_t Id = 0;
    explicit operator bool() const { return Id != 0; }
    friend bool operator==(CoroutineHandle, CoroutineHandle) = default;
};

} // namespace Engine
