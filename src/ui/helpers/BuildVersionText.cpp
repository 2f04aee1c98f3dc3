/*
 * Writes the application's version once, at start, into the text component on the same object, and
 * does nothing without one.
 */
#include "ui/helpers/BuildVersionText.hpp"

#include "platform/assets/ComponentRegistry.hpp"
#include "platform/engine/Application.hpp"
#include "platform/engine/GameObject.hpp"
#include "platform/ui/Text.hpp"

namespace UI::Helpers {

void BuildVersionText::Start() {
    if (auto* text = GetGameObject().GetComponent<Engine::Text>()) {
        text->SetText(Engine::Application::Version());
    }
}

REGISTER_COMPONENT(BuildVersionText)

} // namespace UI::Helpers
