#pragma once

#include <functional>
#include <memory>
#include <vector>

namespace Engine {

/// A small list of engine notifications (scene loaded, focus). Listeners are called in the order
/// added; a listener added or removed during a call takes effect from the next call.
template <class... Args>
class Callbacks {
public:
    using Listener = std::function<void(Args...)>;

    /// Returns a handle for Remove.
    int Add(Listener listener) {
        auto next = std::make_shared<List>(*_list);
        next->emplace_back(++_nextHandle, std::move(listener));
        _list = std::move(next);
        return _nextHandle;
    }
    void Remove(int handle) {
        auto next = std::make_shared<List>(*_list);
        std::erase_if(*next, [handle](const auto& e) { return e.first == handle; });
        _list = std::move(next);
    }
    void Invoke(Args... args) const {
        auto list = _list;
        for (const auto& [handle, listener] : *list) {
            listener(args...);
        }
    }
    size_t Count() const { return _list->size(); }

private:
    using List = std::vector<std::pair<int, Listener>>;
    std::shared_ptr<const List> _list = std::make_shared<List>();
    int _nextHandle = 0;
};

} // namespace Engine
