#pragma once

#include "platform/di/IDisposable.hpp"
#include "platform/di/IInitializable.hpp"
#include "platform/di/IInstaller.hpp"
#include "platform/di/ITickable.hpp"
#include "platform/di/Identifier.hpp"
#include "platform/di/ResolutionError.hpp"

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <optional>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace Engine {

class DiContainer;

/// Types that declare what they need in one member: `void Inject(const DiContainer&)`.
template <class T>
concept Injectable = requires(T& target, const DiContainer& container) {
    target.Inject(container);
};

/// The composition root's container. Bindings are keyed by type plus an optional typed identifier:
/// a request with an identifier is served only by a binding of the same type and the same identifier
/// (enum type and value), a request without one only by a binding without one.
///
/// Instance and value bindings can be resolved as soon as they are bound. Service bindings create
/// their one object in Start(); before that, asking for a service throws. Main thread only; not
/// copyable, because services keep the reference they were injected with.
class DiContainer {
public:
    DiContainer();
    /// Disposes the services if Dispose() has not run, then destroys them in reverse binding order,
    /// then the owned values.
    ~DiContainer();
    DiContainer(const DiContainer&) = delete;
    DiContainer& operator=(const DiContainer&) = delete;

    /// Hands out `instance` itself: not owned, not copied, every consumer shares it. It must
    /// outlive the container's use. A binding of a const type resolves only as const. Like a
    /// service, one instance binding may also be reachable under `Interfaces` (no identifier).
    template <class T, class... Interfaces>
    void BindInstance(T& instance) {
        static_assert((std::is_convertible_v<T*, Interfaces*> && ...),
                      "an instance is bound only under interfaces it publicly implements");
        AddBinding(typeid(T), std::nullopt, InstanceBinding(instance));
        (AddBinding(typeid(Interfaces), std::nullopt, InstanceBinding(static_cast<Interfaces&>(instance)),
                    false),
         ...);
        (_log.back().Interfaces.push_back(std::type_index(typeid(Interfaces))), ...);
    }
    template <class T, class E>
    requires std::is_enum_v<E>
    void BindInstance(E id, T& instance) { AddBinding(typeid(T), Identifier(id), InstanceBinding(instance)); }
    /// A temporary would be gone before anyone resolves it; bind it with BindValue instead.
    template <class T>
    void BindInstance(const T&&) = delete;
    template <class T, class E>
    requires std::is_enum_v<E>
    void BindInstance(E id, const T&&) = delete;

    /// The container keeps `value` for its own lifetime; consumers get a reference to that copy.
    template <class T>
    void BindValue(T value) {
        BindOwnedValue<T>(std::nullopt, std::move(value));
    }
    template <class T, class E>
    requires std::is_enum_v<E>
    void BindValue(E id, T value) { BindOwnedValue<T>(Identifier(id), std::move(value)); }

    /// One object of T, owned by the container, created eagerly by Start() in binding order and
    /// reachable under T and under each of `Interfaces` (without identifier) as the same object.
    /// Its `Inject(const DiContainer&)`, if it has one, runs right after construction; then Start()
    /// drives IInitializable, Tick() ITickable and Dispose() IDisposable, each in binding order.
    /// Services must be bound before Start().
    template <class T, class... Interfaces>
    void BindService() {
        static_assert(std::is_default_constructible_v<T>, "a service is created by the container");
        static_assert((std::is_convertible_v<T*, Interfaces*> && ...),
                      "a service is bound only under interfaces it publicly implements");
        AddService(typeid(T), &CreateService<T, Interfaces...>, {std::type_index(typeid(Interfaces))...});
    }

    /// What a binding hands out.
    enum class BindingKind { Instance, Value, Service };
    /// One binding as it was added: its type, its identifier, the further types it is reachable
    /// under, and the object it hands out (null for a service until Start() has created it).
    struct BindingRecord {
        std::type_index Type;
        std::optional<Identifier> Id;
        BindingKind Kind;
        std::vector<std::type_index> Interfaces;
        const void* Object = nullptr;
    };
    /// Every binding, in the order it was added: what a run's object graph is made of.
    const std::vector<BindingRecord>& Bindings() const { return _log; }

    /// Runs the installer's bindings against this container.
    void Install(IInstaller& installer);

    /// Creates every service in binding order, injecting each right after it is built, then calls
    /// Initialize on those implementing IInitializable, in binding order. Once only.
    void Start();
    /// Ticks every ITickable service in binding order; nothing before Start() or after Dispose().
    /// Called by the engine once a frame, after the behaviours' Update. Does not allocate.
    void Tick();
    /// Calls Dispose on every IDisposable service in binding order, once; later calls do nothing.
    /// The services themselves live until the container is destroyed.
    void Dispose();
    bool IsStarted() const { return _state == State::Started; }

    /// The bound object. Throws ResolutionError when nothing is bound under the key, or when the
    /// binding is a service that does not exist yet.
    template <class T>
    T& Resolve() const {
        return *static_cast<T*>(Find(typeid(T), nullptr, !std::is_const_v<T>, true));
    }
    template <class T, class E>
    requires std::is_enum_v<E> T& Resolve(E id) const {
        const Identifier identifier(id);
        return *static_cast<T*>(Find(typeid(T), &identifier, !std::is_const_v<T>, true));
    }
    /// As Resolve, but null when nothing is bound under the key. A service asked for before it
    /// exists still throws: that is an ordering mistake, not an optional dependency.
    template <class T>
    T* TryResolve() const {
        return static_cast<T*>(Find(typeid(T), nullptr, !std::is_const_v<T>, false));
    }
    template <class T, class E>
    requires std::is_enum_v<E> T* TryResolve(E id) const {
        const Identifier identifier(id);
        return static_cast<T*>(Find(typeid(T), &identifier, !std::is_const_v<T>, false));
    }

    /// Calls `target.Inject(*this)` when T declares such a member; does nothing otherwise.
    template <class T>
    void Inject(T& target) const {
        if constexpr (Injectable<T>) {
            target.Inject(*this);
        }
    }

private:
    enum class State { NotStarted, Starting, Started, Disposed };

    static constexpr std::size_t NO_SERVICE = static_cast<std::size_t>(-1);

    using OwnedObject = std::unique_ptr<void, void (*)(void*)>;
    using CreateFunction = void (*)(DiContainer&, std::size_t);

    struct Key {
        std::type_index Type;
        std::optional<Identifier> Id;
        bool operator==(const Key& other) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& key) const noexcept;
    };
    struct Binding {
        /// Null for a service until Start() has created it.
        void* Object = nullptr;
        bool ReadOnly = false;
        std::size_t Service = NO_SERVICE;
    };
    struct Service {
        std::type_index Type;
        CreateFunction Create;
        OwnedObject Object{nullptr, nullptr};
    };

    template <class T>
    static Binding InstanceBinding(T& instance) {
        static_assert(std::is_object_v<T>, "bind an object type");
        return Binding{const_cast<void*>(static_cast<const void*>(&instance)), std::is_const_v<T>,
                       NO_SERVICE};
    }

    template <class T>
    void BindOwnedValue(std::optional<Identifier> id, T value) {
        static_assert(std::is_object_v<T> && !std::is_const_v<T>, "a value is bound as a plain object type");
        OwnedObject owned(new T(std::move(value)), [](void* object) { delete static_cast<T*>(object); });
        void* object = owned.get();
        // Make room first so that, once the binding exists, keeping the value cannot fail.
        _values.reserve(_values.size() + 1);
        AddBinding(typeid(T), std::move(id), Binding{object, false, NO_SERVICE});
        _log.back().Kind = BindingKind::Value;
        _values.push_back(std::move(owned));
    }

    template <class T, class... Interfaces>
    static void CreateService(DiContainer& container, std::size_t index) {
        auto* object = new T();
        container._services[index].Object = OwnedObject(object, [](void* o) { delete static_cast<T*>(o); });
        container.PublishService(typeid(T), object);
        (container.PublishService(typeid(Interfaces), static_cast<Interfaces*>(object)), ...);
        if constexpr (std::is_convertible_v<T*, IInitializable*>) {
            container._initializables.push_back(object);
        }
        if constexpr (std::is_convertible_v<T*, ITickable*>) {
            container._tickables.push_back(object);
        }
        if constexpr (std::is_convertible_v<T*, IDisposable*>) {
            container._disposables.push_back(object);
        }
        container.Inject(*object);
    }

    /// Throws std::logic_error when the key is already bound. `logged`: a binding of its own in
    /// Bindings(), not a further type of the one before.
    void AddBinding(std::type_index type, std::optional<Identifier> id, Binding binding, bool logged = true);
    void AddService(std::type_index type, CreateFunction create,
                    std::initializer_list<std::type_index> interfaces);
    void PublishService(std::type_index type, void* object);
    void* Find(std::type_index type, const Identifier* id, bool mutableAccess, bool required) const;

    std::unordered_map<Key, Binding, KeyHash> _bindings;
    std::vector<Service> _services;
    std::vector<OwnedObject> _values;
    std::vector<IInitializable*> _initializables;
    std::vector<ITickable*> _tickables;
    std::vector<IDisposable*> _disposables;
    std::vector<BindingRecord> _log;
    State _state = State::NotStarted;
};

} // namespace Engine
