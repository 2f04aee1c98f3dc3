#pragma once

#include "platform/engine/Object.hpp"

#include <string>

namespace Engine {

class GameObject;
class Transform;
class JsonFields;
class DiContainer;
class Collider;
class Rigidbody;
struct TriggerContact;
struct CollisionContact;

/// A part of a game object. Owned by its object; destroyed with it or by `Destroy(component)`.
/// The lifecycle calls arrive in the frame order of the engine:
/// `Awake` once, when its object is first active after creation (after fields are loaded and
/// injected); `OnEnable` / `OnDisable` as the component becomes active-and-enabled or stops being
/// so; `OnDestroy` once when its destruction takes effect (only if it was awoken).
/// Behaviours add `Start`, `Update`, `LateUpdate` and the contact and focus calls.
/// A component type's identity: one address per type that names itself with BUSBAY_COMPONENT.
/// Finding a component of a final type compares these instead of asking the run-time type
/// information, which is what makes `GetComponent` cheap enough for every frame.
using ComponentTypeId = const void*;

template <class T>
struct ComponentTypeKey {
    static constexpr char Key = 0;
};

class Component : public Object {
public:
    ~Component() override;

    GameObject& GetGameObject() const { return *_gameObject; }
    /// The object the component is on, or null before it joins one.
    GameObject* TryGetGameObject() const { return _gameObject; }
    Transform& GetTransform() const;
    /// The object's name (components have no name of their own).
    const std::string& Name() const;

    /// The registered type name, e.g. "ServiceInitializer".
    virtual const char* TypeName() const = 0;
    /// The component's own type (the most derived one that names itself).
    virtual ComponentTypeId TypeId() const = 0;
    /// The list of the world this component joins while active and enabled (`World::Enabled`),
    /// or null for none. The same for every instance of a type.
    virtual ComponentTypeId RegistryKind() const { return nullptr; }
    /// Whether the component is a Behaviour (known without a cast).
    bool IsBehaviour() const { return _behaviour; }
    /// Reads the authored fields from the component's JSON object in its scene or template.
    virtual void LoadFields(const JsonFields& fields);
    /// Takes what the component needs from the container; called before `Awake`.
    virtual void Inject(const DiContainer& container);

    /// Whether the component counts as enabled (plain components always are).
    virtual bool IsEnabled() const { return true; }
    /// Active in hierarchy and enabled.
    bool IsActiveAndEnabled() const;
    bool IsDestroyRequested() const { return _destroyRequested; }

protected:
    Component() = default;
    /// For Behaviour's constructor.
    explicit Component(bool behaviour)
        : _behaviour(behaviour) {}

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

private:
    friend class CoroutineScheduler;
    friend class GameObject;
    friend class World;

    GameObject* _gameObject = nullptr;
    /// `TypeId()`, kept when the component joins its object.
    ComponentTypeId _typeId = nullptr;
    bool _behaviour = false;
    bool _awoken = false;
    bool _enableCalled = false;
    bool _destroyRequested = false;
    bool _destroyed = false;
};

} // namespace Engine

/// Inside a component class: names its type for the registry and for messages.
#define BUSBAY_COMPONENT(Type)                                                                               \
public:                                                                                                      \
    static constexpr const char* TYPE_NAME = #Type;                                                          \
    using ComponentSelf = Type;                                                                              \
    static ::Engine::ComponentTypeId StaticTypeId() {                                                        \
        return &::Engine::ComponentTypeKey<Type>::Key;                                                       \
    }                                                                                                        \
    const char* TypeName() const override {                                                                  \
        return #Type;                                                                                        \
    }                                                                                                        \
    ::Engine::ComponentTypeId TypeId() const override {                                                      \
        return StaticTypeId();                                                                               \
    }                                                                                                        \
                                                                                                             \
private:
