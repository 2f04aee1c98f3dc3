/*
 * Keeps the handle each button returns for a listener, so that removal takes off the listeners
 * added here by handle.
 */
#include "ui/helpers/ButtonListeners.hpp"

#include "platform/ui/Button.hpp"

namespace UI::Helpers {

void ButtonListeners::Add(const Engine::Ref<Engine::Button>& button, std::function<void()> onClick) {
    if (Engine::Button* target = button.Get()) {
        _listeners.push_back({button, target->Clicked.Add(std::move(onClick))});
    }
}

void ButtonListeners::RemoveAll() {
    for (Listener& listener : _listeners) {
        if (Engine::Button* button = listener.Button.Get()) {
            button->Clicked.Remove(listener.Handle);
        }
    }
    // Emptied so that a second call finds nothing left to remove.
    _listeners.clear();
}

} // namespace UI::Helpers
