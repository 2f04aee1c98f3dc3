/*
 * Adds a restart button to the common finish screen. Its handler goes into the base class's list,
 * which also takes it off, and a press does nothing while another screen change is under way or
 * without a game manager.
 */
#include "ui/gameplay/LooseScreen.hpp"

#include "core/GameManager.hpp"
#include "platform/assets/ComponentRegistry.hpp"
#include "platform/assets/LoadContext.hpp"
#include "platform/ui/Button.hpp"

namespace UI::Gameplay {

void LooseScreen::LoadFields(const Engine::JsonFields& fields) {
    FinishScreenBase::LoadFields(fields);
    fields.Read("_restartBtn", _restartBtn);
}

void LooseScreen::Awake() {
    FinishScreenBase::Awake();
    _buttons.Add(_restartBtn, [this] { RestartPress(); });
}

void LooseScreen::RestartPress() {
    if (!TakesPlayerSwitch("restart")) {
        return;
    }
    if (Core::GameManager* manager = Core::GameManager::Instance()) {
        manager->RestartCurrentLevel();
    }
}

REGISTER_COMPONENT(LooseScreen)

} // namespace UI::Gameplay
