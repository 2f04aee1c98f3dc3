#pragma once

#include "platform/engine/Behaviour.hpp"
#include "platform/engine/Color.hpp"
#include "platform/ui/PointerEvents.hpp"
#include "platform/ui/UiTheme.hpp"

#include <glm/vec2.hpp>

namespace Engine {

/// A control the player can point at, press and select with the keyboard or a gamepad (a
/// button, a slider). Its Image on the same object is tinted by its state: normal,
/// highlighted (a pointer over it), pressed, selected (the focus of keyboard and gamepad) or
/// disabled (not interactable itself, or under a canvas group that is not).
class Selectable : public Behaviour, public IPointerHandler {
public:
    enum class State { Normal, Highlighted, Pressed, Selected, Disabled };

    /// Fields: "interactable" (default true), "navigation" (reached by arrow keys, D-pad and
    /// stick; default true), "firstSelected" (where keyboard and gamepad focus starts when
    /// nothing is selected), "tints" ({"normal", "highlighted", "pressed", "selected",
    /// "disabled"}: colours that multiply the image's colour).
    void LoadFields(const JsonFields& fields) override;

    bool Interactable() const { return _interactable; }
    void SetInteractable(bool interactable) { _interactable = interactable; }
    /// Interactable itself, active and enabled, and under no canvas group that is not
    /// interactable.
    bool IsInteractableInHierarchy() const;

    bool Navigable() const { return _navigation; }
    void SetNavigable(bool navigable) { _navigation = navigable; }
    bool FirstSelected() const { return _firstSelected; }
    void SetFirstSelected(bool first) { _firstSelected = first; }

    State CurrentState() const;
    /// The tint of the current state.
    Color CurrentTint() const;
    bool IsSelected() const { return _selected; }

    /// Enter, Space or the pad's south button while selected.
    virtual void OnSubmit() {}
    /// An arrow, D-pad or stick direction while selected ((-1, 0) left, (0, -1) up); true when
    /// the control used it (a slider's value), else focus moves on.
    virtual bool OnMove(glm::ivec2 direction) {
        (void)direction;
        return false;
    }

    void OnPointerEnter(const PointerEvent& event) override;
    void OnPointerExit(const PointerEvent& event) override;
    void OnPointerDown(const PointerEvent& event) override;
    void OnPointerUp(const PointerEvent& event) override;

    /// Set by the event system.
    void SetSelected(bool selected) { _selected = selected; }

protected:
    void OnDisable() override;

    bool _interactable = true;
    bool _navigation = true;
    bool _firstSelected = false;
    int _hovered = 0;
    int _pressed = 0;
    bool _selected = false;
    ThemeColor _tints[5] = {
        ThemeColor(Color{1.0f, 1.0f, 1.0f, 1.0f}), ThemeColor(Color{1.1f, 1.1f, 1.1f, 1.0f}),
        ThemeColor(Color{0.82f, 0.82f, 0.82f, 1.0f}), ThemeColor(Color{1.0f, 1.0f, 1.0f, 1.0f}),
        ThemeColor(Color{0.55f, 0.55f, 0.55f, 0.6f})};
};

} // namespace Engine
