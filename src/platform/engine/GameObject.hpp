#pragma once

#include "platform/engine/Object.hpp"
#include "platform/engine/Transform.hpp"

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace Engine {

class Scene;
class World;

/// A scene object: a name, a tag, an active flag, a transform, components and children.
/// Owned by its scene (roots) or its parent; created with `World::CreateGameObject` or by
/// instantiating a template, and removed with `World::Destroy` (at the end of the frame).
class GameObject final : public Object {
public:
    ~GameObject() override;

    const std::string& Name() const { return _name; }
    void SetName(std::string name) { _name = std::move(name); }
    const std::string& Tag() const { return _tag; }
    void SetTag(std::string tag) { _tag = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return _tag == tag; }

    /// The object's own active flag.
    bool ActiveSelf() const { return _activeSelf; }
    /// Active itself and all its ancestors.
    bool ActiveInHierarchy() const;
    /// Takes effect at once: components of the subtree get OnEnable / OnDisable now.
    void SetActive(bool active);

    Transform& GetTransform() const { return *_transform; }
    GameObject* Parent() const { return _parent; }
    const std::vector<std::unique_ptr<GameObject>>& Children() const { return _children; }
    Scene* GetScene() const { return _scene; }
    /// The world the object lives in: its lifecycle calls, coroutines and destruction are that
    /// world's, whichever world is current.
    World& GetWorld() const { return *_world; }
    bool IsDestroyRequested() const { return _destroyRequested; }

    /// Adds a component. On an active object it is awoken and enabled at once.
    template <class T, class... Args>
    T& AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *component;
        AttachComponent(std::move(component));
        return ref;
    }
    /// Adds a component made elsewhere (the component registry).
    Component& AttachComponent(std::unique_ptr<Component> component);

    /// The first component of type T on this object, or null. For a final type that names
    /// itself (BUSBAY_COMPONENT) the type ids are compared; for a base or an interface, the
    /// run-time type information is asked.
    template <class T>
    T* GetComponent() const {
        for (const auto& c : _components) {
            if (T* t = As<T>(*c); t && !c->_destroyed) {
                return t;
            }
        }
        return nullptr;
    }
    template <class T>
    void GetComponents(std::vector<T*>& out) const {
        for (const auto& c : _components) {
            if (T* t = As<T>(*c); t && !c->_destroyed) {
                out.push_back(t);
            }
        }
    }
    /// `component` as a T, or null.
    template <class T>
    static T* As(Component& component) {
        if constexpr (std::is_same_v<T, Component>) {
            return &component;
        } else if constexpr (IdentifiedByTypeId<T>()) {
            return component._typeId == T::StaticTypeId() ? static_cast<T*>(&component) : nullptr;
        } else {
            return dynamic_cast<T*>(&component);
        }
    }
    /// The components of a kind on this object and its active descendants, in hierarchy order:
    /// this object's own first, then each child's subtree in child order, depth first.
    /// Inactive objects (and their subtrees) are skipped unless `includeInactive`.
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        CollectInChildren(out, includeInactive);
        return out;
    }
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        auto all = GetComponentsInChildren<T>(includeInactive);
        return all.empty() ? nullptr : all.front();
    }
    template <class T>
    T* GetComponentInParent() const {
        for (const GameObject* o = this; o; o = o->_parent) {
            if (T* t = o->GetComponent<T>()) {
                return t;
            }
        }
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& Components() const { return _components; }
    /// Changes each time a component is added to the object or removed from it, so a cache of
    /// what the object holds can tell it is out of date.
    uint32_t ComponentsVersion() const { return _componentsVersion; }

    /// The '/'-separated names from the scene root down to this object.
    std::string Path() const;

private:
    friend class World;
    friend class Transform;
    friend class Scene;

    /// A final component type that names itself: nothing else can be a T.
    template <class T>
    static constexpr bool IdentifiedByTypeId() {
        if constexpr (requires { typename T::ComponentSelf; }) {
            return std::is_final_v<T> && std::is_same_v<typename T::ComponentSelf, T>;
        } else {
            return false;
        }
    }

    GameObject(std::string name, World& world, Scene* scene);

    template <class T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !ActiveInHierarchy()) {
            return;
        }
        GetComponents(out);
        for (const auto& child : _children) {
            child->CollectInChildren(out, includeInactive);
        }
    }

    std::string _name;
    std::string _tag = "Untagged";
    bool _activeSelf = true;
    bool _destroyRequested = false;
    /// Set while the object is being built from a description: no lifecycle calls yet.
    bool _constructing = false;
    uint32_t _componentsVersion = 0;
    World* _world;
    Scene* _scene = nullptr;
    GameObject* _parent = nullptr;
    Transform* _transform = nullptr;
    std::vector<std::unique_ptr<Component>> _components;
    std::vector<std::unique_ptr<GameObject>> _children;
};

} // namespace Engine
