#pragma once

#include "platform/engine/Coroutine.hpp"
#include "platform/engine/Time.hpp"

#include <cstdint>
#include <vector>

namespace Engine {

class Behaviour;

/// The coroutines of one world: each belongs to the behaviour that started it, runs at once to
/// its first wait, and is resumed in the frame's coroutine step when what it waits for has come
/// (the next frame, scaled or real seconds, a condition, an inner routine). A routine ends when
/// it returns, is stopped, or its owner is deactivated or destroyed. Main thread only.
class CoroutineScheduler {
public:
    /// `time` is the world's, read when a routine's wait is checked.
    explicit CoroutineScheduler(const TimeState& time)
        : _time(time) {}
    ~CoroutineScheduler();
    CoroutineScheduler(const CoroutineScheduler&) = delete;
    CoroutineScheduler& operator=(const CoroutineScheduler&) = delete;

    CoroutineHandle Start(Behaviour& owner, Coroutine routine);
    void Stop(Behaviour& owner, CoroutineHandle handle);
    void StopAll(Behaviour& owner);
    size_t RunningCount() const;

    /// The frame's coroutine step: every routine whose wait is over goes on to its next wait.
    void Run();
    /// Frees the routines that ended or whose owner is destroyed (not while they run).
    void Reap();
    bool IsRunning() const { return _running; }
    /// Frees every routine, at the end of the world.
    void Clear();

private:
    struct Entry {
        Coroutine::Handle Root;
        Behaviour* Owner;
        uint64_t Id;
        bool Stopped;
    };

    bool Ready(const Coroutine::promise_type& p) const;
    void Resume(Entry& entry);

    const TimeState& _time;
    std::vector<Entry> _routines;
    /// Started while the routines run; they join after the step.
    std::vector<Entry> _adds;
    uint64_t _nextId = 1;
    bool _running = false;
};

} // namespace Engine
