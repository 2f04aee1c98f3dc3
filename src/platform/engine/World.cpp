#include "platform/engine/World.hpp"

#include "platform/engine/AssetError.hpp"
#include "platform/engine/Behaviour.hpp"
#include "platform/engine/Log.hpp"
#include "platform/engine/SceneManager.hpp"
#include "platform/engine/Task.hpp"

#include <algorithm>
#include <stdexcept>

namespace Engine {
namespace {

World* g_current = nullptr;

/// Most fixed steps one frame may take, so a long stall cannot spiral.
constexpr int MAX_FIXED_STEPS_PER_FRAME = 8;

template <class F>
void ForEachComponent(GameObject& object, F&& f) {
    // Indexed loops: a call may add components or children while we walk.
    for (size_t i = 0; i < object.Components().size(); ++i) {
        f(*object.Components()[i]);
    }
    for (size_t i = 0; i < object.Children().size(); ++i) {
        ForEachComponent(*object.Children()[i], f);
    }
}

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

World::World(IClock& clock)
    : _clock(clock)
    , _ownedContext(std::make_unique<EngineContext>())
    , _context(_ownedContext.get()) {
    Begin();
}

World::World(IClock& clock, EngineContext& context)
    : _clock(clock)
    , _context(&context) {
    Begin();
}

void World::Begin() {
    _previous = g_current;
    g_current = this;
    _lastClock = _clock.MonotonicSeconds();
    _persistentScene = std::make_unique<Scene>("DontDestroyOnLoad", -1);
    _loadedScene = std::make_unique<Scene>("Untitled", -1);
    _activeScene = _loadedScene.get();
    _tasks = std::make_unique<TaskScheduler>(_time.RealTime);
    _sceneManager = std::make_unique<SceneManager>(*this);
}

World::~World() {
    Shutdown();
    _context->WorldEnded(*this);
    if (g_current == this) {
        g_current = _previous;
    }
}

World& World::Current() {
    if (!g_current) {
        throw std::logic_error("No world is running");
    }
    return *g_current;
}

World* World::TryCurrent() {
    return g_current;
}

void World::Shutdown() {
    if (!_running) {
        return;
    }
    for (Scene* scene : {_loadedScene.get(), _persistentScene.get()}) {
        for (size_t i = 0; i < scene->_roots.size(); ++i) {
            ForEachComponent(*scene->_roots[i], [](Component& c) {
                if (auto* b = dynamic_cast<Behaviour*>(&c); b && b->_enableCalled) {
                    b->OnApplicationQuit();
                }
            });
        }
    }
    _running = false;
    _tasks->CancelAll();
    UnloadScene(*_loadedScene);
    UnloadScene(*_persistentScene);
    for (auto& r : _routines) {
        r.Root.destroy();
    }
    for (auto& r : _routineAdds) {
        r.Root.destroy();
    }
    _routines.clear();
    _routineAdds.clear();
}

// Frame ------------------------------------------------------------------------------------------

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
    RunCoroutines();
    _tasks->RunDue();
    RunLateUpdates();
    RunHooks(FramePhase::AfterLateUpdate);
    RunHooks(FramePhase::Render);
    FlushDestroys();
    _sceneManager->CompletePending();
}

int World::AddFrameHook(FramePhase phase, std::function<void()> hook) {
    _hooks.push_back(std::make_unique<Hook>(Hook{_nextHookHandle, phase, std::move(hook)}));
    return _nextHookHandle++;
}

void World::RemoveFrameHook(int handle) {
    for (auto& hook : _hooks) {
        if (hook->Handle == handle) {
            hook->Removed = true;
            _hooksRemoved = true;
        }
    }
    if (_runningHooks == 0 && _hooksRemoved) {
        std::erase_if(_hooks, [](const auto& h) { return h->Removed; });
        _hooksRemoved = false;
    }
}

void World::RunHooks(FramePhase phase) {
    ++_runningHooks;
    // Hooks added during this phase wait for the next time it runs.
    size_t count = _hooks.size();
    for (size_t i = 0; i < count; ++i) {
        Hook* hook = _hooks[i].get();
        if (hook->Phase == phase && !hook->Removed) {
            hook->Fn();
        }
    }
    --_runningHooks;
    if (_runningHooks == 0 && _hooksRemoved) {
        std::erase_if(_hooks, [](const auto& h) { return h->Removed; });
        _hooksRemoved = false;
    }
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
        if (!b->_destroyed && b->_enableCalled && !b->_inUpdateList) {
            b->_inUpdateList = true;
            b->_updateSequence = _nextUpdateSequence++;
            _updateAdds.push_back(b);
        }
    }
    _startWork.clear();
}

void World::MergeUpdateList() {
    if (_updateListDirty) {
        std::erase_if(_updateList, [](Behaviour* b) {
            if (!b->_enableCalled) {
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
        if (b->_enableCalled && !b->_destroyed) {
            CallGuarded(*b, "Update", [b] { b->Update(); });
        }
    }
}

void World::RunLateUpdates() {
    for (size_t i = 0; i < _updateList.size(); ++i) {
        Behaviour* b = _updateList[i];
        if (b->_enableCalled && !b->_destroyed) {
            CallGuarded(*b, "LateUpdate", [b] { b->LateUpdate(); });
        }
    }
}

// Coroutines -------------------------------------------------------------------------------------

CoroutineHandle World::StartCoroutine(Behaviour& owner, Coroutine routine) {
    if (!routine.Valid()) {
        return {};
    }
    if (!owner.GetGameObject().ActiveInHierarchy() || owner._destroyed) {
        Log::Error(std::string("Coroutine couldn't be started because the game object '") + owner.Name() +
                   "' is inactive");
        return {};
    }
    RoutineEntry entry{routine.Release(), &owner, _nextRoutineId++, false};
    entry.Root.resume();
    if (entry.Root.done()) {
        std::exception_ptr failure = entry.Root.promise().Failure;
        entry.Root.destroy();
        if (failure) {
            ReportRoutineFailure(failure, &owner);
        }
        return CoroutineHandle{entry.Id};
    }
    CoroutineHandle handle{entry.Id};
    (_runningRoutines ? _routineAdds : _routines).push_back(entry);
    return handle;
}

void World::StopCoroutine(Behaviour& owner, CoroutineHandle handle) {
    for (auto* list : {&_routines, &_routineAdds}) {
        for (auto& r : *list) {
            if (r.Id == handle.Id && r.Owner == &owner) {
                r.Stopped = true;
            }
        }
    }
}

void World::StopAllCoroutines(Behaviour& owner) {
    for (auto* list : {&_routines, &_routineAdds}) {
        for (auto& r : *list) {
            if (r.Owner == &owner) {
                r.Stopped = true;
            }
        }
    }
}

size_t World::RunningCoroutineCount() const {
    size_t n = 0;
    for (const auto* list : {&_routines, &_routineAdds}) {
        for (const auto& r : *list) {
            n += r.Stopped ? 0 : 1;
        }
    }
    return n;
}

bool World::RoutineReady(const Coroutine::promise_type& p) const {
    const CoroutineWait& w = p.Wait;
    if (_time.FrameCount <= w.Frame) {
        return false;
    }
    switch (w.WaitKind) {
    case CoroutineWait::Kind::NextFrame:
    case CoroutineWait::Kind::Routine:
        return true;
    case CoroutineWait::Kind::ScaledSeconds:
        return _time.ScaledTime + 1e-9 >= w.Target;
    case CoroutineWait::Kind::RealSeconds:
        return _time.RealTime + 1e-9 >= w.Target;
    case CoroutineWait::Kind::Until:
        return !w.Condition || w.Condition();
    }
    return true;
}

void World::ResumeRoutine(RoutineEntry& entry) {
    Coroutine::Handle deepest = entry.Root;
    while (deepest.promise().Child) {
        deepest = deepest.promise().Child;
    }
    if (!RoutineReady(deepest.promise())) {
        return;
    }
    deepest.resume();
    // A finished inner routine hands control back to the routine that awaited it.
    while (deepest.done() && deepest.promise().Parent) {
        Coroutine::Handle parent = deepest.promise().Parent;
        parent.promise().Child = {};
        parent.resume();
        deepest = parent;
    }
    if (entry.Root.done()) {
        entry.Stopped = true;
        if (entry.Root.promise().Failure) {
            ReportRoutineFailure(entry.Root.promise().Failure, entry.Owner);
        }
    }
}

void World::RunCoroutines() {
    _runningRoutines = true;
    try {
        for (size_t i = 0; i < _routines.size(); ++i) {
            // Copy: a routine may start others (into _routineAdds) but never grows _routines.
            RoutineEntry& entry = _routines[i];
            if (!entry.Stopped) {
                ResumeRoutine(entry);
            }
        }
    } catch (...) {
        _runningRoutines = false;
        throw;
    }
    _runningRoutines = false;
    ReapRoutines();
}

void World::ReapRoutines() {
    std::erase_if(_routines, [](RoutineEntry& r) {
        if (r.Stopped || r.Owner->_destroyed) {
            r.Root.destroy();
            return true;
        }
        return false;
    });
    for (auto& r : _routineAdds) {
        _routines.push_back(r);
    }
    _routineAdds.clear();
}

// Objects ----------------------------------------------------------------------------------------

GameObject& World::CreateGameObject(std::string name, Transform* parent) {
    Scene& scene = parent ? *parent->GetGameObject().GetScene() : *_activeScene;
    auto object = std::unique_ptr<GameObject>(new GameObject(std::move(name), &scene));
    GameObject& ref = *object;
    Attach(std::move(object), scene, parent ? &parent->GetGameObject() : nullptr);
    return ref;
}

GameObject& World::BeginConstruction(std::string name, Transform* parent) {
    GameObject& object = CreateGameObject(std::move(name), parent);
    object._constructing = true;
    return object;
}

void World::EndConstruction(GameObject& root, const std::function<void(Component&)>* injector) {
    root._constructing = false;
    if (IsConstructing(root)) {
        return;
    }
    Inject(root, injector ? *injector : _injector);
    RefreshSubtree(root);
}

void World::Inject(GameObject& object, const std::function<void(Component&)>& injector) {
    if (!injector) {
        return;
    }
    ForEachComponent(object, [&injector](Component& c) { injector(c); });
}

bool World::IsConstructing(const GameObject& object) const {
    for (const GameObject* o = &object; o; o = o->_parent) {
        if (o->_constructing) {
            return true;
        }
    }
    return false;
}

void World::Refresh(Component& c) {
    GameObject& object = c.GetGameObject();
    if (c._destroyed || IsConstructing(object)) {
        return;
    }
    auto* b = dynamic_cast<Behaviour*>(&c);
    bool active = object.ActiveInHierarchy();
    if (active && !c._awoken) {
        c._awoken = true;
        c.Awake();
        if (c._destroyed) {
            return;
        }
        active = object.ActiveInHierarchy();
    }
    bool live = active && c.IsEnabled();
    if (live && !c._enableCalled) {
        c._enableCalled = true;
        c.OnEnable();
        if (b && c._enableCalled) {
            if (!b->_started) {
                if (!b->_startQueued) {
                    b->_startQueued = true;
                    _startQueue.push_back(b);
                }
            } else if (!b->_inUpdateList) {
                b->_inUpdateList = true;
                _updateAdds.push_back(b);
            }
        }
    } else if (!live && c._enableCalled) {
        c._enableCalled = false;
        _updateListDirty = true;
        c.OnDisable();
    }
    if (b && !active) {
        StopAllCoroutines(*b);
    }
}

void World::RefreshSubtree(GameObject& object) {
    ForEachComponent(object, [this](Component& c) { Refresh(c); });
}

void World::Destroy(GameObject& object) {
    if (object._destroyRequested) {
        return;
    }
    object._destroyRequested = true;
    _destroyObjects.emplace_back(&object);
}

void World::Destroy(Component& component) {
    if (dynamic_cast<Transform*>(&component)) {
        throw std::logic_error("A transform can't be destroyed; destroy its game object");
    }
    if (component._destroyRequested) {
        return;
    }
    component._destroyRequested = true;
    _destroyComponents.emplace_back(&component);
}

void World::DontDestroyOnLoad(GameObject& object) {
    if (object._parent) {
        throw std::logic_error("Only root objects can survive scene loads: " + object.Path());
    }
    if (object._scene == _persistentScene.get()) {
        return;
    }
    auto owned = Detach(object);
    Attach(std::move(owned), *_persistentScene, nullptr);
}

void World::DisableSubtree(GameObject& object) {
    ForEachComponent(object, [this](Component& c) {
        if (c._enableCalled) {
            c._enableCalled = false;
            _updateListDirty = true;
            c.OnDisable();
        }
    });
}

void World::DestroyCallsSubtree(GameObject& object) {
    ForEachComponent(object, [](Component& c) {
        if (c._awoken && !c._destroyed) {
            c._awoken = false;
            c.OnDestroy();
        }
    });
}

void World::DestroyNow(GameObject& object) {
    DisableSubtree(object);
    DestroyCallsSubtree(object);
    ForEachComponent(object, [](Component& c) { c._destroyed = true; });
    std::vector<GameObject*> stack{&object};
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        o->_destroyRequested = true;
        for (auto& child : o->_children) {
            stack.push_back(child.get());
        }
    }
}

void World::DestroyNow(Component& c) {
    if (c._enableCalled) {
        c._enableCalled = false;
        _updateListDirty = true;
        c.OnDisable();
    }
    if (c._awoken) {
        c._awoken = false;
        c.OnDestroy();
    }
    c._destroyed = true;
}

void World::FlushDestroys() {
    while (!_destroyObjects.empty() || !_destroyComponents.empty()) {
        auto objects = std::move(_destroyObjects);
        auto components = std::move(_destroyComponents);
        _destroyObjects.clear();
        _destroyComponents.clear();
        std::vector<std::unique_ptr<GameObject>> freedObjects;
        std::vector<std::unique_ptr<Component>> freedComponents;
        for (auto& ref : objects) {
            if (GameObject* o = ref.Get()) {
                DestroyNow(*o);
            }
        }
        for (auto& ref : components) {
            if (Component* c = ref.Get(); c && !c->_destroyed) {
                DestroyNow(*c);
            }
        }
        // Purge every list of what is about to be freed, then free it.
        std::erase_if(_updateList, [](Behaviour* b) { return b->_destroyed; });
        std::erase_if(_updateAdds, [](Behaviour* b) { return b->_destroyed; });
        std::erase_if(_startQueue, [](Behaviour* b) { return b->_destroyed; });
        if (!_runningRoutines) {
            ReapRoutines();
        }
        for (auto& ref : components) {
            if (Component* c = ref.Get()) {
                auto& list = c->_gameObject->_components;
                auto it = std::find_if(list.begin(), list.end(), [c](const auto& p) { return p.get() == c; });
                if (it != list.end()) {
                    freedComponents.push_back(std::move(*it));
                    list.erase(it);
                }
            }
        }
        for (auto& ref : objects) {
            if (GameObject* o = ref.Get()) {
                freedObjects.push_back(Detach(*o));
            }
        }
    }
}

void World::UnloadScene(Scene& scene) {
    for (size_t i = 0; i < scene._roots.size(); ++i) {
        DisableSubtree(*scene._roots[i]);
    }
    for (size_t i = 0; i < scene._roots.size(); ++i) {
        DestroyCallsSubtree(*scene._roots[i]);
    }
    for (auto& root : scene._roots) {
        DestroyNow(*root);
    }
    std::erase_if(_updateList, [](Behaviour* b) { return b->_destroyed; });
    std::erase_if(_updateAdds, [](Behaviour* b) { return b->_destroyed; });
    std::erase_if(_startQueue, [](Behaviour* b) { return b->_destroyed; });
    ReapRoutines();
    auto roots = std::move(scene._roots);
    scene._roots.clear();
    roots.clear();
}

std::unique_ptr<GameObject> World::Detach(GameObject& object) {
    auto& list = object._parent ? object._parent->_children : object._scene->_roots;
    auto it = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == &object; });
    if (it == list.end()) {
        throw std::logic_error("Object not found in its parent: " + object.Name());
    }
    auto owned = std::move(*it);
    list.erase(it);
    object._parent = nullptr;
    return owned;
}

void World::Attach(std::unique_ptr<GameObject> object, Scene& scene, GameObject* parent, int index) {
    std::vector<GameObject*> stack{object.get()};
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        o->_scene = &scene;
        for (auto& child : o->_children) {
            stack.push_back(child.get());
        }
    }
    object->_parent = parent;
    auto& list = parent ? parent->_children : scene._roots;
    if (index < 0 || index > static_cast<int>(list.size())) {
        list.push_back(std::move(object));
    } else {
        list.insert(list.begin() + index, std::move(object));
    }
}

void World::SetFocus(bool focused) {
    _focused = focused;
    for (Scene* scene : {_loadedScene.get(), _persistentScene.get()}) {
        for (size_t i = 0; i < scene->_roots.size(); ++i) {
            ForEachComponent(*scene->_roots[i], [focused](Component& c) {
                if (auto* b = dynamic_cast<Behaviour*>(&c); b && b->_enableCalled) {
                    b->OnApplicationFocus(focused);
                }
            });
        }
    }
    FocusChanged.Invoke(focused);
}

void Destroy(GameObject& object) {
    World::Current().Destroy(object);
}
void Destroy(Component& component) {
    World::Current().Destroy(component);
}
void DontDestroyOnLoad(GameObject& object) {
    World::Current().DontDestroyOnLoad(object);
}

} // namespace Engine
