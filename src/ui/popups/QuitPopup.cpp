/*
 * Asks for confirmation before the program quits. The two buttons lead to YesPressed and
 * NoPressed, and back takes the same path as no, so it can't quit the game by accident.
 */
#include "ui/popups/QuitPopup.hpp"

#include "platform/assets/ComponentRegistry.hpp"
#include "platform/assets/LoadContext.hpp"
#include "platform/engine/Application.hpp"
#include "platform/ui/Button.hpp"

namespace UI::Popups {

void QuitPopup::LoadFields(const Engine::JsonFields& fields) {
    AppearingScreen::LoadFields(fields);
    fields.Read("_yesBtn", _yesBtn);
    fields.Read("_noBtn", _noBtn);
}

void QuitPopup::Awake() {
    AppearingScreen::Awake();
    _buttons.Add(_yesBtn, [this] { YesPressed(); });
    _buttons.Add(_noBtn, [this] { NoPressed(); });
}

void QuitPopup::OnDestroy() {
    // The listeners capture this, so they go before the popup does.
    _buttons.RemoveAll();
    AppearingScreen::OnDestroy();
}

void QuitPopup::YesPressed() {
    Engine::Application::Quit();
}

void QuitPopup::NoPressed() {
    Hide();
}

bool QuitPopup::OnBack() {
    NoPressed();
    return true;
}

REGISTER_COMPONENT(QuitPopup)

} // namespace UI::Popups
