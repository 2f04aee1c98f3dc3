#include "ui/menu/MainMenu.hpp"

#include "core/EventManager.hpp"
#include "platform/assets/ComponentRegistry.hpp"
#include "platform/assets/LoadContext.hpp"
#include "platform/di/DiContainer.hpp"
#include "platform/ui/Button.hpp"
#include "ui/UIManager.hpp"
#include "ui/menu/AchievementsScreen.hpp"
#include "ui/menu/PreparationScreen.hpp"

namespace UI::Menu {

void MainMenu::LoadFields(const Engine::JsonFields& fields) {
    InstantScreen::LoadFields(fields);
    fields.Read("_playBtn", _playBtn);
    fields.Read("_achievementsBtn", _achievementsBtn);
    fields.Read("_settingsBtn", _settingsBtn);
    fields.Read("_quitBtn", _quitBtn);
}

void MainMenu::Inject(const Engine::DiContainer& container) {
    _preparationScreen = Engine::Ref<PreparationScreen>(container.TryResolve<PreparationScreen>());
    _achievementsScreen = Engine::Ref<AchievementsScreen>(container.TryResolve<AchievementsScreen>());
    // The settings and quit popups are taken here once they exist.
}

void MainMenu::Start() {
    InstantScreen::Start();
    _buttons.Add(_playBtn, [this] { PlayPress(); });
    _buttons.Add(_achievementsBtn, [this] { AchievementsPress(); });
    _buttons.Add(_settingsBtn, [this] { SettingsPress(); });
    _buttons.Add(_quitBtn, [this] { QuitPress(); });
}

void MainMenu::OnDestroy() {
    _buttons.RemoveAll();
    InstantScreen::OnDestroy();
}

void MainMenu::OnShowStart() {
    Core::EventManager::UI::OnMainMenuOpened();
}

void MainMenu::PlayPress() {
    UIManager* manager = GetUIManager();
    if (PreparationScreen* preparation = _preparationScreen.Get();
        manager && preparation && manager->TakesPlayerSwitch("Play")) {
        manager->ShowScreen(*preparation);
    }
}

void MainMenu::AchievementsPress() {
    UIManager* manager = GetUIManager();
    if (AchievementsScreen* achievements = _achievementsScreen.Get();
        manager && achievements && manager->TakesPlayerSwitch("Achievements")) {
        manager->ShowScreen(*achievements);
    }
}

void MainMenu::SettingsPress() {
    // Opens the settings popup once it exists.
}

void MainMenu::QuitPress() {
    // Opens the quit popup once it exists.
}

bool MainMenu::OnBack() {
    // Asks through the quit popup once it exists; until then back means nothing here.
    return false;
}

REGISTER_COMPONENT(MainMenu)

} // namespace UI::Menu
