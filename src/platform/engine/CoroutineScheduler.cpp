/*
 * Owns the frames of started routines and steps them. Start runs a routine to its first wait and
 * lists it if it has not ended; Run then resumes those whose innermost wait is over. Stop and
 * StopAll only mark entries, and Run calls Reap after the step to free them.
 */
#include "platform/engine/CoroutineScheduler.hpp"

#include "platform/engine/AssetError.hpp"
#include "platform/engine/Behaviour.hpp"
#include "platform/engine/GameObject.hpp"
#include "platform/engine/Log.hpp"

#include <algorithm>
#include <string>

namespace Engine {
namespace {

/// Logs why a coroutine ended with an exception; broken data (an AssetError) is no fault of the
/// routine and ends the frame, as it does in Start or Update.
void ReportRoutineFailure(const std::exception_ptr& failure, const Behaviour* owner) {
    std::string where = owner ? std::string(" in ") + owner->TypeName() : std::string();
    try {
        std::rethrow_exception(failure);
    } catch (const AssetError&) {
        throw;
    } catch (const std::exception& e) {
        Log::Error("Coroutine failed" + where + ": " + e.what());
    } catch (...) {
        Log::Error("Coroutine failed" + where);
    }
}

} // namespace

CoroutineScheduler::~CoroutineScheduler() {
    Clear();
}

void CoroutineScheduler::Clear() {
    for (auto& r : _routines) {
        r.Root.destroy();
    }
    for (auto& r : _adds) {
        r.Root.destroy();
    }
    _routines.clear();
    _adds.clear();
}

CoroutineHandle CoroutineScheduler::Start(Behaviour& owner, Coroutine routine) {
    if (!routine.Valid()) {
        return {};
    }
    if (!owner.GetGameObject().ActiveInHierarchy() || owner._destroyed) {
        Log::Error(std::string("Coroutine couldn't be started because the game object '") + owner.Name() +
                   "' is inactive");
        return {};
    }
    Entry entry{routine.Release(), &owner, _nextId++, false};
    entry.Root.resume();
    if (entry.Root.done()) {
        // Copied out first, because destroying the frame destroys the promise that holds it.
        std::exception_ptr failure = entry.Root.promise().Failure;
        entry.Root.destroy();
        if (failure) {
            ReportRoutineFailure(failure, &owner);
        }
        return CoroutineHandle{entry.Id};
    }
    // Run holds a reference into _routines while a routine executes, and growing the vector could
    // move its entries; hence _adds.
    CoroutineHandle handle{entry.Id};
    (_running ? _adds : _routines).push_back(entry);
    return handle;
}

void CoroutineScheduler::Stop(Behaviour& owner, CoroutineHandle handle) {
    for (auto* list : {&_routines, &_adds}) {
        for (auto& r : *list) {
            if (r.Id == handle.Id && r.Owner == &owner) {
                // Only marked, since a routine may stop itself and its executing frame must not be
                // destroyed.
                r.Stopped = true;
            }
        }
    }
}

void CoroutineScheduler::StopAll(Behaviour& owner) {
    for (auto* list : {&_routines, &_adds}) {
        for (auto& r : *list) {
            if (r.Owner == &owner) {
                r.Stopped = true;
            }
        }
    }
}

size_t CoroutineScheduler::RunningCount() const {
    size_t n = 0;
    for (const auto* list : {&_routines, &_adds}) {
        for (const auto& r : *list) {
            n += r.Stopped ? 0 : 1;
        }
    }
    return n;
}

bool CoroutineScheduler::Ready(const Coroutine::promise_type& p) const {
    const CoroutineWait& w = p.Wait;
    // A wait begun in frame 10 can end in frame 11 at the earliest, even for zero seconds.
    if (_time.FrameCount <= w.Frame) {
        return false;
    }
    switch (w.WaitKind) {
    case CoroutineWait::Kind::NextFrame:
    case CoroutineWait::Kind::Routine:
        return true;
    case CoroutineWait::Kind::ScaledSeconds:
        // The margin absorbs rounding: ten steps of 0.1 add up to 0.9999999999999999, which still
        // meets a target of 1.0.
        return _time.ScaledTime + 1e-9 >= w.Target;
    case CoroutineWait::Kind::RealSeconds:
        return _time.RealTime + 1e-9 >= w.Target;
    case CoroutineWait::Kind::Until:
        return !w.Condition || w.Condition();
    }
    return true;
}

void CoroutineScheduler::Resume(Entry& entry) {
    Coroutine::Handle deepest = entry.Root;
    while (deepest.promise().Child) {
        deepest = deepest.promise().Child;
    }
    if (!Ready(deepest.promise())) {
        return;
    }
    deepest.resume();
    // A finished inner routine hands control back to the routine that awaited it.
    while (deepest.done() && deepest.promise().Parent) {
        // Read before the parent resumes, as its awaiter then destroys the inner frame. With A
        // awaiting B awaiting C, the end of C resumes B, and if B ends too, A goes on in the same
        // step.
        Coroutine::Handle parent = deepest.promise().Parent;
        parent.promise().Child = {};
        parent.resume();
        deepest = parent;
    }
    if (entry.Root.done()) {
        // Marked before reporting, because an AssetError leaves from here and a finished routine
        // must not be resumed again.
        entry.Stopped = true;
        if (entry.Root.promise().Failure) {
            ReportRoutineFailure(entry.Root.promise().Failure, entry.Owner);
        }
    }
}

void CoroutineScheduler::Run() {
    _running = true;
    try {
        for (size_t i = 0; i < _routines.size(); ++i) {
            // A routine may start others (into _adds) but never grows _routines.
            Entry& entry = _routines[i];
            if (!entry.Stopped) {
                Resume(entry);
            }
        }
    } catch (...) {
        // Lets later Start calls list directly again. Reap is skipped on this path, so ended
        // entries and _adds wait for the next one.
        _running = false;
        throw;
    }
    _running = false;
    Reap();
}

void CoroutineScheduler::Reap() {
    std::erase_if(_routines, [](Entry& r) {
        // A stopped entry's owner is not read; for the others the behaviour must still be in
        // memory here. Destroying the root also frees its inner routines, through the awaiters in
        // each frame.
        if (r.Stopped || r.Owner->_destroyed) {
            r.Root.destroy();
            return true;
        }
        return false;
    });
    for (auto& r : _adds) {
        _routines.push_back(r);
    }
    _adds.clear();
}

} // namespace Engine
