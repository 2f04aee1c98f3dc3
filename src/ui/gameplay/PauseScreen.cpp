/*
 * Ties three buttons to the game manager. Loading reads the button references, creation adds a
 * click handler for each, and destruction removes them. Each press looks the manager up at that
 * moment and does nothing when there is none.
 */
#include "ui/gameplay/PauseScreen.hpp"

#include "core/GameManager.hpp"
#include "platform/assets/ComponentRegistry.hpp"
#include "platform/assets/LoadContext.hpp"
#include "platform/ui/Button.hpp"

namespace UI::Gameplay {

void PauseScreen::LoadFields(const Engine::JsonFields& fields) {
    InstantScreen::LoadFields(fields);
    fields.Read("_menuBtn", _menuBtn);
    fields.Read("_restartBtn", _restartBtn);
    fields.Read("_continueBtn", _continueBtn);
}

void PauseScreen::Awake() {
    InstantScreen::Awake();
    _buttons.Add(_menuBtn, [this] { MenuPress(); });
    _buttons.Add(_restartBtn, [this] { RestartPress(); });
    _buttons.Add(_continueBtn, [this] { ContinuePress(); });
}

void PauseScreen::OnDestroy() {
    // The handlers capture `this`, so they are removed while the screen still exists.
    _buttons.RemoveAll();
    InstantScreen::OnDestroy();
}

void PauseScreen::MenuPress() {
    if (!TakesPlayerSwitch("menu")) {
        return;
    }
    if (Core::GameManager* manager = Core::GameManager::Instance()) {
        manager->OpenMenu();
    }
}

void PauseScreen::RestartPress() {
    if (!TakesPlayerSwitch("restart")) {
        return;
    }
    if (Core::GameManager* manager = Core::GameManager::Instance()) {
        manager->RestartCurrentLevel();
    }
}

void PauseScreen::ContinuePress() {
    // Unlike the menu and restart presses, this one goes ahead without asking `TakesPlayerSwitch`.
    if (Core::GameManager* manager = Core::GameManager::Instance()) {
        manager->UnPause();
    }
}

REGISTER_COMPONENT(PauseScreen)

} // namespace UI::Gameplay
