/*
 * Gives the finish popups their menu button: Awake puts its click handler into the shared listener
 * list, to which subclasses add theirs afterwards, and OnDestroy empties that list before the base
 * class's own teardown.
 */
#include "ui/gameplay/FinishScreenBase.hpp"

#include "core/GameManager.hpp"
#include "platform/assets/LoadContext.hpp"
#include "platform/ui/Button.hpp"

namespace UI::Gameplay {

void FinishScreenBase::LoadFields(const Engine::JsonFields& fields) {
    InstantScreen::LoadFields(fields);
    fields.Read("_menuBtn", _menuBtn);
}

void FinishScreenBase::Awake() {
    InstantScreen::Awake();
    _buttons.Add(_menuBtn, [this] { MenuPressed(); });
}

void FinishScreenBase::OnDestroy() {
    _buttons.RemoveAll();
    InstantScreen::OnDestroy();
}

void FinishScreenBase::MenuPressed() {
    if (!TakesPlayerSwitch("menu")) {
        return;
    }
    if (Core::GameManager* manager = Core::GameManager::Instance()) {
        manager->OpenMenu();
    }
}

} // namespace UI::Gameplay
