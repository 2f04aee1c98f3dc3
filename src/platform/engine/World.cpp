/*
 * Sets worlds up, tears them down and tracks which one is current. Worlds nest: a new one makes
 * itself current and remembers its predecessor, which its destructor puts back. CurrentScope
 * switches world and engine context together for the length of a block. The current pointer is a
 * plain global without a lock, so its users must share one thread.
 */
#include "platform/engine/World.hpp"

#include "platform/engine/AssetError.hpp"
#include "platform/engine/Behaviour.hpp"
#include "platform/engine/CoroutineScheduler.hpp"
#include "platform/engine/ForEachComponent.hpp"
#include "platform/engine/SceneManager.hpp"
#include "platform/engine/Task.hpp"

#include <stdexcept>

namespace Engine {
namespace {

World* g_current = nullptr;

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
    // Comes first, so World::Current already returns this world while the parts below are built.
    _previous = SwapCurrent(this);
    _lastClock = _clock.MonotonicSeconds();
    _persistentScene = std::make_unique<Scene>("DontDestroyOnLoad", -1);
    _loadedScene = std::make_unique<Scene>("Untitled", -1);
    _activeScene = _loadedScene.get();
    _tasks = std::make_unique<TaskScheduler>(_time.RealTime);
    _coroutines = std::make_unique<CoroutineScheduler>(_time);
    _sceneManager = std::make_unique<SceneManager>(*this);
}

World::~World() {
    // Runs while the members still exist and before the context is told that the world has ended.
    Shutdown();
    _context->WorldEnded(*this);
    // If another world has become current meanwhile, it stays so.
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

World::CurrentScope::CurrentScope(World* world)
    : _world(g_current)
    , _context(EngineContext::TryCurrent()) {
    // A null world switches nothing, yet the destructor still restores the saved pair.
    if (world) {
        g_current = world;
        EngineContext::SwapCurrent(world->_context);
    }
}

World::CurrentScope::~CurrentScope() {
    g_current = _world;
    EngineContext::SwapCurrent(_context);
}

World* World::SwapCurrent(World* world) {
    World* before = g_current;
    g_current = world;
    return before;
}

void World::SetFocus(bool focused) {
    _focused = focused;
    for (Scene* scene : {_loadedScene.get(), _persistentScene.get()}) {
        // The size is read again at each step, so a callback may add roots without invalidating
        // the loop, as it could with iterators.
        for (size_t i = 0; i < scene->_roots.size(); ++i) {
            ForEachComponent(*scene->_roots[i], [focused](Component& c) {
                if (c.IsBehaviour() && c._enableCalled) {
                    static_cast<Behaviour&>(c).OnApplicationFocus(focused);
                }
            });
        }
    }
    // Listeners hear of the change after the behaviours; _focused already holds the new value for
    // both.
    FocusChanged.Invoke(focused);
}

CoroutineHandle World::StartCoroutine(Behaviour& owner, Coroutine routine) {
    return _coroutines->Start(owner, std::move(routine));
}

void World::StopCoroutine(Behaviour& owner, CoroutineHandle handle) {
    _coroutines->Stop(owner, handle);
}

void World::StopAllCoroutines(Behaviour& owner) {
    _coroutines->StopAll(owner);
}

size_t World::RunningCoroutineCount() const {
    return _coroutines->RunningCount();
}

void Destroy(GameObject& object) {
    // The world comes from the object, not from World::Current, so this also works for an object
    // of a world that is not current.
    object.GetWorld().Destroy(object);
}
void Destroy(Component& component) {
    component.GetGameObject().GetWorld().Destroy(component);
}
void DontDestroyOnLoad(GameObject& object) {
    object.GetWorld().DontDestroyOnLoad(object);
}

} // namespace Engine
