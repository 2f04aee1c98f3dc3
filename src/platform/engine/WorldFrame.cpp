// The world's frame: time, the hooks, Start, Update and LateUpdate in execution order.

#include "platform/engine/AssetError.hpp"
#include "platform/engine/Behaviour.hpp"
#include "platform/engine/CoroutineScheduler.hpp"
#include "platform/engine/Log.hpp"
#include "platform/engine/SceneManager.hpp"
#include "platform/engine/Task.hpp"
#include "platform/engine/World.hpp"

#include <algorithm>

namespace Engine {
namespace {

/// Most fixed steps one frame may take, so a long stall cannot spiral.
constexpr int MAX_FIXED_STEPS_PER_FRAME = 8;

// A failing Start, Update or LateUpdate is one component's fault: it is logged with the
// component and the object, and the frame goes on with the others. Broken data is not: an
// AssetError (a template instantiated in Start, say) goes on to whoever runs the frames, and
// the run ends with the file and the place.
template <class F>
void CallGuarded(Behaviour& b, const char* call, F&& f) {
    try {
        f();
    } catch (const AssetError&) {
        throw;
    } catch (const std::exception& e) {
        Log::Error(std::string(b.TypeName()) + "." + call + " failed on " + b.GetGameObject().Path() + ": " +
                   e.what());
    }
}

} // namespace

void World::AdvanceTime() {
    double now = _clock.MonotonicSeconds();
    double delta = std::clamp(now - _lastClock, 0.0, _maximumDeltaTime);
    _lastClock = now;
    _time.FrameCount += 1;
    _time.UnscaledDeltaTime = delta;
    _time.RealTime += delta;
    _time.DeltaTime = delta * _time.TimeScale;
    _time.ScaledTime += _time.DeltaTime;
}

void World::Step() {
    if (!_running) {
        return;
    }
    // This world is current for its own frame, whichever world was current before (another
    // world's frame may be calling, or a newer world may have been made since); the one before
    // is current again after, however the frame ends.
    // Its context is current with it, so the facades (input, assets, screen) speak for this run.
    struct Restore {
        World* Before;
        EngineContext* ContextBefore;
        ~Restore() {
            SwapCurrent(Before);
            EngineContext::SwapCurrent(ContextBefore);
        }
    } restore{SwapCurrent(this), EngineContext::SwapCurrent(_context)};

    AdvanceTime();
    RunHooks(FramePhase::Input);

    _fixedAccumulator += _time.DeltaTime;
    for (int steps = 0; _fixedAccumulator + 1e-9 >= _time.FixedDeltaTime && _time.FixedDeltaTime > 0.0;
         ++steps) {
        if (steps == MAX_FIXED_STEPS_PER_FRAME) {
            _fixedAccumulator = 0.0;
            break;
        }
        RunHooks(FramePhase::FixedStep);
        _fixedAccumulator -= _time.FixedDeltaTime;
    }
    if (_fixedAccumulator < 0.0) {
        _fixedAccumulator = 0.0;
    }

    RunStarts();
    MergeUpdateList();
    RunUpdates();
    RunHooks(FramePhase::AfterUpdate);
    _coroutines->Run();
    _tasks->RunDue();
    RunLateUpdates();
    RunHooks(FramePhase::AfterLateUpdate);
    RunHooks(FramePhase::Render);
    FlushDestroys();
    _sceneManager->CompletePending();
}

int World::AddFrameHook(FramePhase phase, std::function<void()> hook) {
    _hooks.push_back(std::make_unique<Hook>(Hook{_nextHookHandle, phase, std::move(hook)}));
    // A phase the frame does not have never runs its hooks.
    if (const auto index = static_cast<size_t>(phase); index < FRAME_PHASES) {
        _phaseHooks[index].push_back(_hooks.back().get());
    }
    return _nextHookHandle++;
}

void World::RemoveFrameHook(int handle) {
    for (auto& hook : _hooks) {
        if (hook->Handle == handle) {
            hook->Removed = true;
            _hooksRemoved = true;
        }
    }
    CompactHooks();
}

void World::CompactHooks() {
    if (_runningHooks != 0 || !_hooksRemoved) {
        return;
    }
    for (auto& list : _phaseHooks) {
        std::erase_if(list, [](const Hook* h) { return h->Removed; });
    }
    std::erase_if(_hooks, [](const auto& h) { return h->Removed; });
    _hooksRemoved = false;
}

void World::RunHooks(FramePhase phase) {
    const auto index = static_cast<size_t>(phase);
    if (index >= FRAME_PHASES) {
        return;
    }
    ++_runningHooks;
    // Hooks added during this phase wait for the next time it runs. The list may grow (and
    // move) while a hook runs, never shrink: removals wait until no hook is running.
    std::vector<Hook*>& list = _phaseHooks[index];
    const size_t count = list.size();
    for (size_t i = 0; i < count; ++i) {
        Hook* hook = list[i];
        if (!hook->Removed) {
            hook->Fn();
        }
    }
    --_runningHooks;
    CompactHooks();
}

void World::RunStarts() {
    _startWork.swap(_startQueue);
    for (Behaviour* b : _startWork) {
        b->_startQueued = false;
        if (b->_destroyed || !b->_enableCalled || b->_started) {
            continue;
        }
        b->_started = true;
        CallGuarded(*b, "Start", [b] { b->Start(); });
        if (!b->_destroyed && b->_enableCalled && !b->_inUpdateList && Updates(*b)) {
            b->_inUpdateList = true;
            b->_updateSequence = _nextUpdateSequence++;
            _updateAdds.push_back(b);
        }
    }
    _startWork.clear();
}

bool World::Updates(const Behaviour& b) {
    return b._enableCalled && (b._callsUpdate || b._callsLateUpdate);
}

// The update list is in execution order, then in the order the behaviours first joined it (the
// order their Start ran); a behaviour disabled and enabled again keeps its place. A behaviour
// whose type overrides neither Update nor LateUpdate leaves it after its first frame.
void World::MergeUpdateList() {
    if (_updateListDirty) {
        std::erase_if(_updateList, [](Behaviour* b) {
            if (!Updates(*b)) {
                b->_inUpdateList = false;
                return true;
            }
            return false;
        });
        _updateListDirty = false;
    }
    if (_updateAdds.empty()) {
        return;
    }
    for (Behaviour* b : _updateAdds) {
        if (b->_enableCalled) {
            _updateList.push_back(b);
        } else {
            b->_inUpdateList = false;
        }
    }
    _updateAdds.clear();
    std::sort(_updateList.begin(), _updateList.end(), [](const Behaviour* a, const Behaviour* b) {
        int oa = a->ExecutionOrder();
        int ob = b->ExecutionOrder();
        return oa != ob ? oa < ob : a->_updateSequence < b->_updateSequence;
    });
}

void World::RunUpdates() {
    for (size_t i = 0; i < _updateList.size(); ++i) {
        Behaviour* b = _updateList[i];
        if (b->_enableCalled && !b->_destroyed && b->_callsUpdate) {
            CallGuarded(*b, "Update", [b] { b->Update(); });
        }
    }
}

void World::RunLateUpdates() {
    for (size_t i = 0; i < _updateList.size(); ++i) {
        Behaviour* b = _updateList[i];
        if (b->_enableCalled && !b->_destroyed && b->_callsLateUpdate) {
            CallGuarded(*b, "LateUpdate", [b] { b->LateUpdate(); });
            if (!b->_callsUpdate && !b->_callsLateUpdate) {
                _updateListDirty = true;
            }
        }
    }
}

} // namespace Engine
