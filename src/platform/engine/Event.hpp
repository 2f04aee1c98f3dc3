#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <cstring>
#include <functional>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

namespace Engine {

/// A multicast notification taking `Args...`: the game's event hub and the engine's own
/// notifications (scene loaded, focus, clicks) alike. A listener is an owner object plus one of
/// its member handlers; it is identified by that pair, so the owner unsubscribes with the same two
/// values it subscribed with; or a callable the event gives a handle for (`Add`, `Remove`).
/// Listeners are called synchronously, in subscription order, on the thread that raises (the main
/// thread). Subscribing and unsubscribing are safe from any thread.
///
/// The event never drops a listener by itself and does not own the owners: an owner must
/// unsubscribe before it goes away.
template <class... Args>
class Event {
public:
    /// The signature every handler has.
    using Signature = void(Args...);
    /// A free callable for tests and tools (see SubscribeCallable).
    using Callable = std::function<void(Args...)>;

    constexpr Event() noexcept = default;
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    /// Appends `owner`'s `handler`. Subscribing the same pair twice makes it run twice per raise.
    /// Throws std::invalid_argument when the owner or the handler is null.
    template <class Owner>
    void Subscribe(Owner* owner, void (std::type_identity_t<Owner>::*handler)(Args...)) {
        Install(MakeMember<Owner, decltype(handler)>(owner, handler, "Subscribe"));
    }
    template <class Owner>
    void Subscribe(const Owner* owner, void (std::type_identity_t<Owner>::*handler)(Args...) const) {
        Install(MakeMember<const Owner, decltype(handler)>(owner, handler, "Subscribe"));
    }

    /// Removes the most recently added listener with this owner and handler; does nothing when
    /// there is none. Throws std::invalid_argument when the owner or the handler is null.
    template <class Owner>
    void Unsubscribe(Owner* owner, void (std::type_identity_t<Owner>::*handler)(Args...)) {
        Remove(MakeMember<Owner, decltype(handler)>(owner, handler, "Unsubscribe"));
    }
    template <class Owner>
    void Unsubscribe(const Owner* owner, void (std::type_identity_t<Owner>::*handler)(Args...) const) {
        Remove(MakeMember<const Owner, decltype(handler)>(owner, handler, "Unsubscribe"));
    }

    /// Appends a free callable, identified by `owner` and a `handle` the caller chooses, for tests
    /// and tools that have no handler method. The callable is kept until it is unsubscribed.
    /// Throws std::invalid_argument when the owner or the callable is null.
    void SubscribeCallable(const void* owner, int handle, Callable callable) {
        if (!callable) {
            throw std::invalid_argument("Event::SubscribeCallable: callable can't be null!");
        }
        Listener listener = MakeCallable(owner, handle, "SubscribeCallable");
        listener.Function = std::make_shared<const Callable>(std::move(callable));
        Install(std::move(listener));
    }
    /// Removes the most recently added callable with this owner and handle; no-op when absent.
    void UnsubscribeCallable(const void* owner, int handle) {
        Remove(MakeCallable(owner, handle, "UnsubscribeCallable"));
    }

    /// Appends a callable and returns its handle, for Remove: a listener with no owner to name it.
    /// Throws std::invalid_argument for a null callable.
    int Add(Callable callable) {
        const int handle = _nextHandle.fetch_add(1, std::memory_order_relaxed) + 1;
        SubscribeCallable(this, handle, std::move(callable));
        return handle;
    }
    /// Removes the callable that Add gave `handle` for; does nothing for an unknown handle.
    void Remove(int handle) { UnsubscribeCallable(this, handle); }
    /// The same as Raise.
    void Invoke(Args... args) const { Raise(args...); }
    /// The same as ListenerCount.
    std::size_t Count() const { return ListenerCount(); }

    /// Calls every listener that was subscribed when the call began, in subscription order.
    /// Listeners added or removed meanwhile take effect from the next raise. A listener that
    /// throws ends the notification; the exception reaches the caller.
    void Raise(Args... args) const {
        // One read of the list: it is immutable, and holding it keeps it alive while listeners
        // change the subscriptions.
        const std::shared_ptr<const List> list = _listeners.Load();
        if (!list) {
            return;
        }
        for (const Listener& listener : *list) {
            listener.Invoke(listener, args...);
        }
    }

    /// Drops every listener at once, for an event whose owner replaces all its listeners. A raise in
    /// progress still finishes over the list it started with. The hub's events are never cleared.
    void Clear() { _listeners.Store(nullptr); }

    /// How many listeners the next raise would call.
    std::size_t ListenerCount() const {
        const std::shared_ptr<const List> list = _listeners.Load();
        return list ? list->size() : 0;
    }

private:
    // Big enough for a member-function pointer under the Itanium ABI (pointer + this-adjustment).
    static constexpr std::size_t KEY_SIZE = 2 * sizeof(void*);
    using Key = std::array<unsigned char, KEY_SIZE>;

    struct Listener;
    using Thunk = void (*)(const Listener&, Args...);

    struct Listener {
        const void* Owner = nullptr;
        // The handler's bytes (or the callable's handle): together with Owner and Invoke this is
        // the listener's identity.
        Key HandlerKey{};
        Thunk Invoke = nullptr;
        std::shared_ptr<const Callable> Function;

        bool SameAs(const Listener& other) const {
            return Owner == other.Owner && Invoke == other.Invoke && HandlerKey == other.HandlerKey;
        }
    };
    using List = std::vector<Listener>;

    template <class Owner, class Handler>
    static void InvokeMember(const Listener& listener, Args... args) {
        Handler handler;
        std::memcpy(&handler, listener.HandlerKey.data(), sizeof(handler));
        // Owner carries the constness the owner was subscribed with, so this only restores it.
        auto* owner = static_cast<Owner*>(const_cast<void*>(listener.Owner));
        (owner->*handler)(args...);
    }

    static void InvokeCallable(const Listener& listener, Args... args) { (*listener.Function)(args...); }

    template <class Owner, class Handler>
    static Listener MakeMember(Owner* owner, Handler handler, const char* operation) {
        static_assert(sizeof(Handler) <= KEY_SIZE, "member-function pointer larger than expected");
        static_assert(std::is_trivially_copyable_v<Handler>);
        if (owner == nullptr) {
            throw std::invalid_argument(std::string("Event::") + operation + ": owner can't be null!");
        }
        if (handler == nullptr) {
            throw std::invalid_argument(std::string("Event::") + operation + ": handler can't be null!");
        }
        Listener listener;
        listener.Owner = owner;
        std::memcpy(listener.HandlerKey.data(), &handler, sizeof(handler));
        listener.Invoke = &InvokeMember<Owner, Handler>;
        return listener;
    }

    static Listener MakeCallable(const void* owner, int handle, const char* operation) {
        if (owner == nullptr) {
            throw std::invalid_argument(std::string("Event::") + operation + ": owner can't be null!");
        }
        Listener listener;
        listener.Owner = owner;
        std::memcpy(listener.HandlerKey.data(), &handle, sizeof(handle));
        listener.Invoke = &InvokeCallable;
        return listener;
    }

    void Install(Listener listener) {
        std::shared_ptr<const List> current = _listeners.Load();
        for (;;) {
            auto next = current ? std::make_shared<List>(*current) : std::make_shared<List>();
            next->push_back(listener);
            // On failure `current` is refreshed with the list another thread installed.
            if (_listeners.CompareExchange(current, std::move(next))) {
                return;
            }
        }
    }

    void Remove(const Listener& listener) {
        std::shared_ptr<const List> current = _listeners.Load();
        for (;;) {
            if (!current) {
                return;
            }
            auto found = std::find_if(current->rbegin(), current->rend(),
                                      [&](const Listener& each) { return each.SameAs(listener); });
            if (found == current->rend()) {
                return;
            }
            std::shared_ptr<const List> next;
            if (current->size() > 1) {
                auto copy = std::make_shared<List>();
                copy->reserve(current->size() - 1);
                const auto skipped = std::prev(found.base());
                for (auto it = current->begin(); it != current->end(); ++it) {
                    if (it != skipped) {
                        copy->push_back(*it);
                    }
                }
                next = std::move(copy);
            }
            if (_listeners.CompareExchange(current, std::move(next))) {
                return;
            }
        }
    }

    // The event's reference to its current list, read and replaced atomically. This is the scheme of
    // std::atomic<std::shared_ptr> (a pointer guarded by a tiny spin lock), written out because
    // libstdc++ 12 releases that lock with relaxed order after a load, which races with the next
    // writer. The lock is held only to copy or swap the pointer, never while a list is built,
    // called or destroyed.
    class ListReference {
    public:
        constexpr ListReference() noexcept = default;

        std::shared_ptr<const List> Load() const {
            Lock();
            std::shared_ptr<const List> list = _list;
            Unlock();
            return list;
        }

        /// Installs `desired` when the reference still holds `expected`; otherwise refreshes
        /// `expected` with what it holds now and returns false.
        bool CompareExchange(std::shared_ptr<const List>& expected, std::shared_ptr<const List> desired) {
            Lock();
            if (_list == expected) {
                _list.swap(desired);
                Unlock();
                return true; // `desired` now holds the old list and drops it outside the lock
            }
            std::shared_ptr<const List> stale = std::exchange(expected, _list);
            Unlock();
            return false;
        }

        void Store(std::shared_ptr<const List> list) {
            Lock();
            _list.swap(list);
            Unlock();
        }

    private:
        void Lock() const {
            while (_locked.test_and_set(std::memory_order_acquire)) {
                while (_locked.test(std::memory_order_relaxed)) {
                    std::this_thread::yield();
                }
            }
        }
        void Unlock() const { _locked.clear(std::memory_order_release); }

        mutable std::atomic_flag _locked;
        std::shared_ptr<const List> _list; // null while nobody listens
    };

    // Never mutated in place: every change installs a new list.
    ListReference _listeners;
    // The last handle Add gave.
    std::atomic<int> _nextHandle{0};
};

} // namespace Engine
