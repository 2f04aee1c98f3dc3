/*
 * Pointer clicks and keyboard submits both end in Click, which checks the whole hierarchy at that
 * moment, so callers need not check first.
 */
#include "platform/ui/Button.hpp"

#include "platform/assets/ComponentRegistry.hpp"
#include "platform/assets/JsonFields.hpp"
#include "platform/engine/GameObject.hpp"

namespace Engine {

void Button::LoadFields(const JsonFields& fields) {
    Selectable::LoadFields(fields);
    fields.Read("back", _back);
}

void Button::Click() {
    if (!IsInteractableInHierarchy()) {
        return;
    }
    Clicked.Invoke();
}

void Button::OnPointerClick(const PointerEvent&) {
    Click();
}

REGISTER_COMPONENT(Button)

} // namespace Engine
