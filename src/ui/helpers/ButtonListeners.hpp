#pragma once

#include "platform/engine/Object.hpp"

#include <functional>
#include <vector>

namespace Engine {
class Button;
} // namespace Engine

namespace UI::Helpers {

/// The click listeners a component adds to its buttons, so that it can take them all off again
/// when it goes away. A button that is gone by then is skipped.
class ButtonListeners {
public:
    ButtonListeners() = default;
    ButtonListeners(const ButtonListeners&) = delete;
    ButtonListeners& operator=(const ButtonListeners&) = delete;

    /// Calls `onClick` on every click of `button`; nothing for an unset or destroyed button.
    void Add(const Engine::Ref<Engine::Button>& button, std::function<void()> onClick);
    /// Removes every listener added here.
    void RemoveAll();

private:
    struct Listener {
        Engine::Ref<Engine::Button> Button;
        int Handle = -1;
    };
    std::vector<Listener> _listeners;
};

} // namespace UI::Helpers
