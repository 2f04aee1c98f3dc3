#include "platform/ui/Button.hpp"

#include "platform/assets/ComponentRegistry.hpp"
#include "platform/assets/JsonFields.hpp"
#include "platform/engine/GameObject.hpp"

namespace Engine {

void Button::LoadFields(const JsonFields& fields) {
    fields.Read("interactable", _interactable);
}

void Button::Click() {
    if (!_interactable || !IsActiveAndEnabled()) {
        return;
    }
    Clicked.Invoke();
}

REGISTER_COMPONENT(Button)

} // namespace Engine
