#pragma once

#include "platform/engine/Behaviour.hpp"
#include "platform/engine/Callbacks.hpp"

namespace Engine {

/// A pressable control. The event system clicks it when a pointer is pressed and released over
/// it, or when it is selected and the player confirms (Enter, Space, the pad's south button).
class Button final : public Behaviour {
    BUSBAY_COMPONENT(Button)
public:
    /// Fields: "interactable" (default true).
    void LoadFields(const JsonFields& fields) override;

    /// A button that is not interactable (or sits under a non-interactable canvas group) takes no
    /// clicks and is drawn in its disabled tint.
    bool Interactable() const { return _interactable; }
    void SetInteractable(bool interactable) { _interactable = interactable; }

    /// Raises Clicked when the button is active, enabled and interactable; otherwise nothing.
    void Click();

    /// The click listeners, called in the order added (Add returns a handle for Remove).
    Callbacks<> Clicked;

private:
    bool _interactable = true;
};

} // namespace Engine
