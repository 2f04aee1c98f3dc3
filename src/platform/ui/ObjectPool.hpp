#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <stdexcept>
#include <utility>
#include <vector>

namespace Engine {

/// Keeps items for reuse: `Get` hands out a kept item (or makes a new one), `Release` takes it back.
/// The pool does not own what it keeps: `destroy` is called for items it drops (over the maximum
/// kept size, or on `Clear`), and whoever owns the items (a scene, for objects) must outlive the
/// pool's use of them. Main thread only.
template <class T>
class ObjectPool {
public:
    struct Callbacks {
        /// Makes a new item; must not return null.
        std::function<T*()> Create;
        /// Called on every item handed out by Get (new or reused); may be empty.
        std::function<void(T*)> OnTake;
        /// Called on every item given back to be kept; may be empty.
        std::function<void(T*)> OnRelease;
        /// Called on every item the pool drops; may be empty.
        std::function<void(T*)> OnDestroy;
    };

    /// `collectionCheck` makes a second Release of a kept item a contract error;
    /// `defaultCapacity` is reserved up front; at most `maxSize` released items are kept.
    explicit ObjectPool(Callbacks callbacks, bool collectionCheck = true, std::size_t defaultCapacity = 10,
                        std::size_t maxSize = 10000)
        : _callbacks(std::move(callbacks))
        , _collectionCheck(collectionCheck)
        , _maxSize(maxSize) {
        if (!_callbacks.Create) {
            throw std::invalid_argument("ObjectPool needs a Create callback");
        }
        if (maxSize == 0) {
            throw std::invalid_argument("ObjectPool's maximum size must be above 0");
        }
        _kept.reserve(defaultCapacity);
    }
    ObjectPool(const ObjectPool&) = delete;
    ObjectPool& operator=(const ObjectPool&) = delete;

    /// A kept item, most recently released first, or a new one.
    T* Get() {
        T* item = nullptr;
        if (_kept.empty()) {
            item = _callbacks.Create();
            if (!item) {
                throw std::logic_error("ObjectPool's Create callback returned null");
            }
            ++_countAll;
        } else {
            item = _kept.back();
            _kept.pop_back();
        }
        if (_callbacks.OnTake) {
            _callbacks.OnTake(item);
        }
        return item;
    }

    /// Gives an item back. With the collection check, an item that is kept already throws
    /// std::logic_error ("returned to the pool twice") and nothing changes.
    void Release(T* item) {
        if (_collectionCheck && std::find(_kept.begin(), _kept.end(), item) != _kept.end()) {
            throw std::logic_error("ObjectPool: an item was returned to the pool twice");
        }
        if (_callbacks.OnRelease) {
            _callbacks.OnRelease(item);
        }
        if (_kept.size() < _maxSize) {
            _kept.push_back(item);
        } else {
            --_countAll;
            if (_callbacks.OnDestroy) {
                _callbacks.OnDestroy(item);
            }
        }
    }

    /// Drops every kept item (OnDestroy for each); items handed out stay the caller's.
    void Clear() {
        std::vector<T*> kept = std::move(_kept);
        _kept.clear();
        _countAll -= kept.size();
        if (_callbacks.OnDestroy) {
            for (T* item : kept) {
                _callbacks.OnDestroy(item);
            }
        }
    }

    /// Items made and not dropped; of those, kept now; and handed out now.
    std::size_t CountAll() const { return _countAll; }
    std::size_t CountInactive() const { return _kept.size(); }
    std::size_t CountActive() const { return _countAll - _kept.size(); }

private:
    Callbacks _callbacks;
    bool _collectionCheck;
    std::size_t _maxSize;
    std::vector<T*> _kept;
    std::size_t _countAll = 0;
};

} // namespace Engine
