/*
 * Loads a group's settings, sending alpha through SetAlpha so loaded values are clamped too.
 */
#include "platform/ui/CanvasGroup.hpp"

#include "platform/assets/ComponentRegistry.hpp"
#include "platform/assets/JsonFields.hpp"
#include "platform/engine/MathHelpers.hpp"

#include <algorithm>
#include <cmath>

namespace Engine {

void CanvasGroup::LoadFields(const JsonFields& fields) {
    float alpha = _alpha;
    fields.Read("alpha", alpha);
    SetAlpha(alpha);
    fields.Read("interactable", _interactable);
    fields.Read("blocksPointerInput", _blocksPointerInput);
    fields.Read("modal", _modal);
}

void CanvasGroup::SetAlpha(float alpha) {
    float clamped = Clamp01(alpha);
    // Comparing after clamping means that writing 1.5 over a current alpha of 1 reports no layout
    // change.
    if (clamped != _alpha) {
        _alpha = clamped;
        LayoutChanged(*this);
    }
}

REGISTER_COMPONENT(CanvasGroup)

} // namespace Engine
