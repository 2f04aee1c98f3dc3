#pragma once

#include "platform/engine/Behaviour.hpp"
#include "platform/ui/LayoutChange.hpp"

namespace Engine {

/// Fades and gates a subtree of the interface: its alpha multiplies down the tree; a group that is
/// not interactable disables every selectable below it; one that does not block pointer input lets
/// pointers through to whatever lies under it. A modal group (a popup) keeps keyboard and gamepad
/// focus to itself: while the topmost active modal group is on screen, arrows, confirm and back
/// reach only the controls inside it.
class CanvasGroup final : public Behaviour {
    BUSBAY_COMPONENT(CanvasGroup)
public:
    /// Fields: "alpha" (0..1, default 1), "interactable" (default true), "blocksPointerInput"
    /// (default true), "modal" (default false).
    void LoadFields(const JsonFields& fields) override;

    /// 0 (invisible) .. 1 (opaque); values outside are clamped, NaN reads as 0.
    float Alpha() const { return _alpha; }
    void SetAlpha(float alpha);
    bool Interactable() const { return _interactable; }
    void SetInteractable(bool interactable) { _interactable = interactable; }
    bool BlocksPointerInput() const { return _blocksPointerInput; }
    void SetBlocksPointerInput(bool blocks) {
        if (blocks != _blocksPointerInput) {
            _blocksPointerInput = blocks;
            LayoutChanged(*this);
        }
    }
    bool Modal() const { return _modal; }
    void SetModal(bool modal) {
        if (modal != _modal) {
            _modal = modal;
            LayoutChanged(*this);
        }
    }

private:
    float _alpha = 1.0f;
    bool _interactable = true;
    bool _blocksPointerInput = true;
    bool _modal = false;
};

} // namespace Engine
