#pragma once

#include "platform/render/DrawList.hpp"
#include "platform/ui/RectTransform.hpp"

namespace Engine {

class CanvasGroup;
class GameObject;

/// One active interface object as the last layout saw it, in draw order (back to front).
struct UiNode {
    GameObject* Object = nullptr;
    RectTransform* Rect = nullptr;
    RectTransform::Parts Parts;
    /// Screen pixels.
    DrawRect Screen;
    /// Drawn and hit only inside Clip (a scroll view around it), when Clipped.
    bool Clipped = false;
    DrawRect Clip;
    /// Canvas groups' alpha multiplied down the tree.
    float Alpha = 1.0f;
    /// Takes pointers: a raycast target under groups that all block pointer input.
    bool Target = false;
    /// The innermost enabled modal canvas group this object lies in (its own included), or null.
    const CanvasGroup* Modal = nullptr;
};

} // namespace Engine
