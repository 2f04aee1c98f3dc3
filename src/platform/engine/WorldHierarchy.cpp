// The world's hierarchy: objects made, moved between parents and scenes, and the lists of
// enabled components kept in hierarchy order.

#include "platform/engine/World.hpp"

#include <algorithm>
#include <stdexcept>

namespace Engine {
namespace {

/// Where a component stands in the hierarchy: the scene, the object's index at each level from
/// the root down (one up, so that a 0 can end the path), then 0 and the component's index on its
/// object. Ordering these keys gives the order a walk of the hierarchy visits the components in:
/// an object's own components before its children's.
void HierarchyKey(const Component& component, const Scene& persistent, std::vector<uint32_t>& key) {
    key.clear();
    const GameObject& object = component.GetGameObject();
    const auto& components = object.Components();
    uint32_t own = 0;
    while (own < components.size() && components[own].get() != &component) {
        ++own;
    }
    key.push_back(own);
    key.push_back(0);
    for (const GameObject* o = &object; o; o = o->Parent()) {
        const auto& siblings = o->Parent() ? o->Parent()->Children() : o->GetScene()->Roots();
        uint32_t index = 0;
        while (index < siblings.size() && siblings[index].get() != o) {
            ++index;
        }
        key.push_back(index + 1);
    }
    key.push_back(object.GetScene() == &persistent ? 0u : 1u);
    std::reverse(key.begin(), key.end());
}

} // namespace

GameObject& World::CreateGameObject(std::string name, Transform* parent) {
    Scene& scene = parent ? *parent->GetGameObject().GetScene() : *_activeScene;
    auto object = std::unique_ptr<GameObject>(new GameObject(std::move(name), *this, &scene));
    GameObject& ref = *object;
    Attach(std::move(object), scene, parent ? &parent->GetGameObject() : nullptr);
    return ref;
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

std::unique_ptr<GameObject> World::Detach(GameObject& object) {
    auto& list = object._parent ? object._parent->_children : object._scene->_roots;
    auto it = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == &object; });
    if (it == list.end()) {
        throw std::logic_error("Object not found in its parent: " + object.Name());
    }
    auto owned = std::move(*it);
    list.erase(it);
    object._parent = nullptr;
    HierarchyChanged();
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
    HierarchyChanged();
}

World::EnabledList& World::ListOf(ComponentTypeId kind) {
    for (EnabledList& list : _enabled) {
        if (list.Kind == kind) {
            return list;
        }
    }
    _enabled.push_back(EnabledList{kind, {}, 0});
    return _enabled.back();
}

void World::Enlist(Component& component) {
    if (ComponentTypeId kind = component.RegistryKind()) {
        EnabledList& list = ListOf(kind);
        list.Items.push_back(&component);
        list.SortedFor = 0;
    }
}

void World::Unlist(Component& component) {
    if (ComponentTypeId kind = component.RegistryKind()) {
        // Taking one out leaves the others in order.
        std::erase(ListOf(kind).Items, &component);
    }
}

const std::vector<Component*>& World::Enabled(ComponentTypeId kind) {
    EnabledList& list = ListOf(kind);
    if (list.SortedFor == _hierarchyVersion) {
        return list.Items;
    }
    if (list.Items.size() > 1) {
        std::vector<std::pair<std::vector<uint32_t>, Component*>> keyed(list.Items.size());
        for (size_t i = 0; i < list.Items.size(); ++i) {
            HierarchyKey(*list.Items[i], *_persistentScene, keyed[i].first);
            keyed[i].second = list.Items[i];
        }
        std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (size_t i = 0; i < keyed.size(); ++i) {
            list.Items[i] = keyed[i].second;
        }
    }
    list.SortedFor = _hierarchyVersion;
    return list.Items;
}

} // namespace Engine
