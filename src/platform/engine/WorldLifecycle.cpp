// The world's lifecycle calls (Awake, OnEnable, OnDisable, OnDestroy), construction, and the
// destruction at the end of the frame and of the run.

#include "platform/engine/Behaviour.hpp"
#include "platform/engine/CoroutineScheduler.hpp"
#include "platform/engine/ForEachComponent.hpp"
#include "platform/engine/Task.hpp"
#include "platform/engine/World.hpp"

#include <algorithm>
#include <stdexcept>

namespace Engine {

// Ends the run once; a second call returns at the check. OnApplicationQuit goes out first, while
// every object still exists, then both scenes are torn down. The loaded scene goes before the
// persistent one, so objects that survive loads are still there during the OnDisable and OnDestroy
// of the others.
void World::Shutdown() {
    if (!_running) {
        return;
    }
    for (Scene* scene : {_loadedScene.get(), _persistentScene.get()}) {
        // Goes by index because OnApplicationQuit may add a root and make the vector move; a root
        // added this way is visited too.
        for (size_t i = 0; i < scene->_roots.size(); ++i) {
            ForEachComponent(*scene->_roots[i], [](Component& c) {
                if (c.IsBehaviour() && c._enableCalled) {
                    static_cast<Behaviour&>(c).OnApplicationQuit();
                }
            });
        }
    }
    // Cleared before the teardown, so a Step or Shutdown called from OnDisable or OnDestroy
    // returns at once.
    _running = false;
    _tasks->CancelAll();
    UnloadScene(*_loadedScene);
    UnloadScene(*_persistentScene);
    _coroutines->Clear();
}

GameObject& World::BeginConstruction(std::string name, Transform* parent) {
    GameObject& object = CreateGameObject(std::move(name), parent);
    // Only the root carries the flag. Objects built below it are covered because IsConstructing
    // looks up through the parents.
    object._constructing = true;
    return object;
}

void World::EndConstruction(GameObject& root, const std::function<void(Component&)>* injector) {
    root._constructing = false;
    // A construction nested in another stops here: the outer EndConstruction injects and refreshes
    // the whole subtree, this part included.
    if (IsConstructing(root)) {
        return;
    }
    // The whole subtree is injected before the first Awake, so an Awake can use another component
    // that already has its dependencies.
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

// Compares what the component should be now with the calls it has already had, and makes the
// missing ones. Calling it again with nothing changed makes no lifecycle call, so it can be run
// over a whole subtree after any change.
void World::Refresh(Component& c) {
    ++_layoutVersion;
    GameObject& object = c.GetGameObject();
    if (c._destroyed || IsConstructing(object)) {
        return;
    }
    Behaviour* b = c.IsBehaviour() ? static_cast<Behaviour*>(&c) : nullptr;
    bool active = object.ActiveInHierarchy();
    if (active && !c._awoken) {
        c._awoken = true;
        c.Awake();
        if (c._destroyed) {
            return;
        }
        // Awake may have deactivated the object, so the state is read again before OnEnable is
        // decided.
        active = object.ActiveInHierarchy();
    }
    bool live = active && c.IsEnabled();
    if (live && !c._enableCalled) {
        // Set before OnEnable, so a Refresh from inside it does not call OnEnable a second time.
        c._enableCalled = true;
        // Listed before OnEnable, so an OnEnable that turns the component off again unlists it.
        Enlist(c);
        c.OnEnable();
        if (b && c._enableCalled) {
            if (!b->_started) {
                if (!b->_startQueued) {
                    // Start itself waits for RunStarts. A behaviour enabled, disabled and enabled
                    // again before then is queued once.
                    b->_startQueued = true;
                    _startQueue.push_back(b);
                }
            } else if (!b->_inUpdateList && Updates(*b)) {
                // Back after being disabled: it keeps its old sequence number and so its old
                // place. If it was enabled again before the next merge, it never left the list and
                // is not added twice.
                b->_inUpdateList = true;
                _updateAdds.push_back(b);
            }
        }
    } else if (!live && c._enableCalled) {
        Disable(c);
    }
    // Depends on the object, not on the component: disabling just the behaviour leaves its
    // coroutines going, deactivating its object stops them.
    if (b && !active) {
        StopAllCoroutines(*b);
    }
}

void World::RefreshSubtree(GameObject& object) {
    ForEachComponent(object, [this](Component& c) { Refresh(c); });
}

void World::Disable(Component& c) {
    ++_layoutVersion;
    c._enableCalled = false;
    // Only marked here, because an update loop may be walking the list by index. The loops skip
    // the behaviour through the cleared flag, and MergeUpdateList takes it out.
    _updateListDirty = true;
    Unlist(c);
    c.OnDisable();
}

void World::Destroy(GameObject& object) {
    if (object._destroyRequested) {
        return;
    }
    // The object stays in the hierarchy and keeps getting its calls until FlushDestroys; asking
    // again adds nothing.
    object._destroyRequested = true;
    ++_layoutVersion;
    _destroyObjects.emplace_back(&object);
}

void World::Destroy(Component& component) {
    if (GameObject::As<Transform>(component)) {
        throw std::logic_error("A transform can't be destroyed; destroy its game object");
    }
    if (component._destroyRequested) {
        return;
    }
    component._destroyRequested = true;
    ++_layoutVersion;
    _destroyComponents.emplace_back(&component);
}

void World::DisableSubtree(GameObject& object) {
    ForEachComponent(object, [this](Component& c) {
        if (c._enableCalled) {
            Disable(c);
        }
    });
}

void World::DestroyCallsSubtree(GameObject& object) {
    ForEachComponent(object, [](Component& c) {
        if (c._awoken && !c._destroyed) {
            // Cleared first, so OnDestroy runs at most once. A component that never had Awake, as
            // on an object that was never active, gets no OnDestroy.
            c._awoken = false;
            c.OnDestroy();
        }
    });
}

// Works in whole passes: every OnDisable in the subtree, then every OnDestroy, and only then the
// destroyed marks. Nothing is freed here; the caller still owns the object.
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
        Disable(c);
    }
    if (c._awoken) {
        c._awoken = false;
        c.OnDestroy();
    }
    c._destroyed = true;
}

void World::PurgeDestroyed() {
    std::erase_if(_updateList, [](Behaviour* b) { return b->_destroyed; });
    std::erase_if(_updateAdds, [](Behaviour* b) { return b->_destroyed; });
    std::erase_if(_startQueue, [](Behaviour* b) { return b->_destroyed; });
    if (!_coroutines->IsRunning()) {
        _coroutines->Reap();
    }
}

void World::FlushDestroys() {
    // OnDisable and OnDestroy may ask for more destruction. If A's OnDestroy destroys B, B lands
    // in the emptied lists and goes in the second pass of this same call.
    while (!_destroyObjects.empty() || !_destroyComponents.empty()) {
        auto objects = std::move(_destroyObjects);
        auto components = std::move(_destroyComponents);
        _destroyObjects.clear();
        _destroyComponents.clear();
        // Keeps what is taken out alive until the pass ends, so a child requested along with its
        // parent can still be detached after the parent was.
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
        PurgeDestroyed();
        for (auto& ref : components) {
            if (Component* c = ref.Get()) {
                auto& list = c->_gameObject->_components;
                auto it = std::find_if(list.begin(), list.end(), [c](const auto& p) { return p.get() == c; });
                if (it != list.end()) {
                    // Ownership moves out before the erase, so the component is still alive for
                    // the lines below.
                    freedComponents.push_back(std::move(*it));
                    list.erase(it);
                    ++c->_gameObject->_componentsVersion;
                    ++_layoutVersion;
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

// Disables all roots before the first OnDestroy, so no OnDestroy meets a neighbour from another
// root that is still enabled. DestroyNow then mainly sets the marks, since the flags for calls
// already made are cleared.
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
    // These lists hold plain pointers, so they must let go of the destroyed before the roots are
    // freed below.
    std::erase_if(_updateList, [](Behaviour* b) { return b->_destroyed; });
    std::erase_if(_updateAdds, [](Behaviour* b) { return b->_destroyed; });
    std::erase_if(_startQueue, [](Behaviour* b) { return b->_destroyed; });
    _coroutines->Reap();
    // The scene is emptied and the hierarchy version moved on before the objects are freed, so
    // anything their destructors look up finds no half-freed roots.
    auto roots = std::move(scene._roots);
    scene._roots.clear();
    HierarchyChanged();
    roots.clear();
}

} // namespace Engine
