#pragma once

#include <cstdint>
#include <memory>

namespace Engine {

/// Base of everything that lives in a scene (game objects and components). Each object carries
/// a life token that weak references watch, so a `Ref` reads as empty once the object is gone.
class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    /// Unique for the run, never reused.
    uint64_t InstanceId() const { return _instanceId; }

    /// The token a weak reference holds; it expires when this object is destroyed.
    std::weak_ptr<const void> LifeToken() const { return _token; }

private:
    std::shared_ptr<const void> _token;
    uint64_t _instanceId;
};

/// A weak reference to a scene object: reads as empty once its target has been destroyed
/// (when the destruction takes effect, at the end of the frame that requested it).
/// Copying is cheap and allocation-free.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target)
        : _target(target) {
        if (target) {
            _token = static_cast<const Object*>(target)->LifeToken();
        }
    }
    Ref(T& target)
        : Ref(&target) {}
    template <class U>
    requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& other)
        : _target(other.Get()) {
        if (_target) {
            _token = static_cast<const Object*>(_target)->LifeToken();
        }
    }

    /// The target, or null once it has been destroyed (or when never set).
    T* Get() const { return _token.expired() ? nullptr : _target; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool IsAlive() const { return Get() != nullptr; }
    void Reset() {
        _target = nullptr;
        _token.reset();
    }

    friend bool operator==(const Ref& a, const Ref& b) { return a.Get() == b.Get(); }
    friend bool operator==(const Ref& a, const T* b) { return a.Get() == b; }

private:
    T* _target = nullptr;
    std::weak_ptr<const void> _token;
};

} // namespace Engine
