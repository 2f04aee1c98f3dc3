#pragma once

#include "platform/engine/GameObject.hpp"
#include "platform/engine/World.hpp"
#include "platform/ui/ObjectPool.hpp"

#include <cstddef>
#include <functional>
#include <memory>
#include <utility>

namespace UI::Helpers {

/// The pool behind a list of authored items (the level cards, the achievement rows): an item
/// taken is switched on, `onTake` then readies it; an item given back is switched off and
/// renamed `KEPT_ITEM_NAME`, so that a kept item never answers to the name of one in use
/// (`Item0`, `Item1`, …); an item the pool drops is destroyed with its object.
template <class T>
class ItemPool {
public:
    static constexpr std::size_t CAPACITY = 10;
    static constexpr std::size_t MAX_SIZE = 10000;
    static constexpr const char* KEPT_ITEM_NAME = "KeptItem";

    static std::unique_ptr<Engine::ObjectPool<T>> Make(std::function<T*()> create,
                                                       std::function<void(T*)> onTake = {}) {
        typename Engine::ObjectPool<T>::Callbacks callbacks;
        callbacks.Create = std::move(create);
        callbacks.OnTake = [onTake = std::move(onTake)](T* item) {
            item->GetGameObject().SetActive(true);
            if (onTake) {
                onTake(item);
            }
        };
        callbacks.OnRelease = [](T* item) {
            item->GetGameObject().SetActive(false);
            item->GetGameObject().SetName(KEPT_ITEM_NAME);
        };
        callbacks.OnDestroy = [](T* item) { Engine::Destroy(item->GetGameObject()); };
        return std::make_unique<Engine::ObjectPool<T>>(std::move(callbacks), true, CAPACITY, MAX_SIZE);
    }
};

} // namespace UI::Helpers
