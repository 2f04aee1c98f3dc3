#pragma once

#include "platform/engine/Callbacks.hpp"
#include "platform/ui/Selectable.hpp"

namespace Engine {

/// A pressable control. The event system clicks it when a pointer is pressed and released over
/// it, or when it is selected and the player confirms (Enter, Space, the pad's south button).
/// A "back" button is what Escape and the pad's east button click: the topmost active one that
/// is interactable (the close, no or back button of the topmost screen or popup).
class Button final : public Selectable {
    BUSBAY_COMPONENT(Button)
public:
    /// Fields: those of every selectable ("interactable" default true, "navigation", "tints",
    /// "firstSelected") and "back" (default false).
    void LoadFields(const JsonFields& fields) override;

    /// Raises Clicked when the button is active, enabled and interactable, and under no canvas
    /// group that is not interactable; otherwise nothing.
    void Click();

    bool IsBack() const { return _back; }
    void SetBack(bool back) { _back = back; }

    void OnPointerClick(const PointerEvent& event) override;
    void OnSubmit() override { Click(); }

    /// The click listeners, called in the order added (Add returns a handle for Remove).
    Callbacks<> Clicked;

private:
    bool _back = false;
};

} // namespace Engine
