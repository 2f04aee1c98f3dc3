#pragma once

#include <cstdint>
#include <memory>
#include <typeinfo>

namespace Engine {

/// Base of everything that lives in a scene (game objects and components). Each object carries
/// a life token that weak references watch, so a `Ref` reads as empty once the object is gone.
class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    /// The token a weak reference holds; it expires when this object is destroyed.
    std::weak_ptr<const void> LifeToken() const { return _token; }

private:
    std::shared_ptr<const void> _token;
};

/// Reports a `Ref` to a `type` dereferenced with no live target (never set, reset, or its object
/// destroyed) on stderr, naming the type, and stops the program: a broken contract that would
/// otherwise read through a dangling or null pointer.
[[noreturn]] void RefTargetMissing(const std::type_info& type);

/// A weak reference to a scene object: reads as empty once its target has been destroyed
/// (when the destruction takes effect, at the end of the frame that requested it).
/// Copying is cheap and allocation-free. `->` and `*` need a live target: check with `Get()` or
/// `IsAlive()` first where it may be gone; without one they stop the program (RefTargetMissing).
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
    T* operator->() const { return Live(); }
    T& operator*() const { return *Live(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool IsAlive() const { return Get() != nullptr; }
    void Reset() {
        _target = nullptr;
        _token.reset();
    }

    friend bool operator==(const Ref& a, const Ref& b) { return a.Get() == b.Get(); }
    friend bool operator==(const Ref& a, const T* b) { return a.Get() == b; }

private:
    T* Live() const {
        T* target = Get();
        if (!target) {
            RefTargetMissing(typeid(T));
        }
        return target;
    }

    T* _target = nullptr;
    std::weak_ptr<const void> _token;
};

} // namespace Engine
