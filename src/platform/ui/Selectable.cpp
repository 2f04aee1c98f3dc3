/*
 * Derives a control's state, and from it a tint, each time it is asked. Pointer events only move
 * two counters; the event system sets the selected flag; the interactable checks are made afresh
 * over the ancestors. No state is stored, so none has to be updated when a canvas group changes.
 */
#include "platform/ui/Selectable.hpp"

#include "platform/assets/JsonFields.hpp"
#include "platform/engine/GameObject.hpp"
#include "platform/ui/CanvasGroup.hpp"

namespace Engine {

void Selectable::LoadFields(const JsonFields& fields) {
    fields.Read("interactable", _interactable);
    fields.Read("navigation", _navigation);
    fields.Read("firstSelected", _firstSelected);
    if (fields.Has("tints")) {
        JsonFields tints = fields.At("tints");
        tints.ExpectObject();
        // The order must match the State enum, since CurrentTint indexes the tints by state.
        const char* names[5] = {"normal", "highlighted", "pressed", "selected", "disabled"};
        for (int i = 0; i < 5; ++i) {
            tints.Read(names[i], _tints[i]);
        }
    }
}

bool Selectable::IsInteractableInHierarchy() const {
    if (!_interactable || !IsActiveAndEnabled()) {
        return false;
    }
    for (const GameObject* o = &GetGameObject(); o; o = o->Parent()) {
        // The walk starts at the control's own object, and a group that is disabled blocks
        // nothing.
        if (const auto* group = o->GetComponent<CanvasGroup>();
            group && group->Enabled() && !group->Interactable()) {
            return false;
        }
    }
    return true;
}

Selectable::State Selectable::CurrentState() const {
    if (!IsInteractableInHierarchy()) {
        return State::Disabled;
    }
    // A press whose pointer slid off no longer shows as pressed. Pointer states come before
    // selection, so a selected control still highlights.
    if (_pressed > 0 && _hovered > 0) {
        return State::Pressed;
    }
    if (_hovered > 0) {
        return State::Highlighted;
    }
    return _selected ? State::Selected : State::Normal;
}

Color Selectable::CurrentTint() const {
    return _tints[static_cast<int>(CurrentState())].Resolve();
}

void Selectable::OnPointerEnter(const PointerEvent&) {
    // A count, not a flag: the mouse and a touch can be over the control together, and one leaving
    // must not end the other's hover.
    ++_hovered;
}

void Selectable::OnPointerExit(const PointerEvent&) {
    // OnDisable zeroes the counts, so an exit arriving afterwards must not take them below zero.
    if (_hovered > 0) {
        --_hovered;
    }
}

void Selectable::OnPointerDown(const PointerEvent&) {
    ++_pressed;
}

void Selectable::OnPointerUp(const PointerEvent&) {
    if (_pressed > 0) {
        --_pressed;
    }
}

void Selectable::OnDisable() {
    _hovered = 0;
    _pressed = 0;
}

} // namespace Engine
