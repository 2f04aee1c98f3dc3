/*
 * Connects the title menu's four buttons to two screens and two popups. Screens are switched
 * through the UI manager, which can turn the switch down, while popups are shown directly. The
 * targets are held as refs and looked up at each press, so a button whose target is unbound or
 * gone does nothing.
 */
#include "ui/menu/MainMenu.hpp"

#include "core/EventManager.hpp"
#include "platform/assets/ComponentRegistry.hpp"
#include "platform/assets/LoadContext.hpp"
#include "platform/di/DiContainer.hpp"
#include "platform/ui/Button.hpp"
#include "ui/UIManager.hpp"
#include "ui/menu/AchievementsScreen.hpp"
#include "ui/menu/PreparationScreen.hpp"
#include "ui/popups/QuitPopup.hpp"
#include "ui/popups/SettingsPopup.hpp"

namespace UI::Menu {

void MainMenu::LoadFields(const Engine::JsonFields& fields) {
    InstantScreen::LoadFields(fields);
    fields.Read("_playBtn", _playBtn);
    fields.Read("_achievementsBtn", _achievementsBtn);
    fields.Read("_settingsBtn", _settingsBtn);
    fields.Read("_quitBtn", _quitBtn);
}

void MainMenu::Inject(const Engine::DiContainer& container) {
    // An unbound screen or popup leaves its ref unset, which the press methods check for.
    _preparationScreen = Engine::Ref<PreparationScreen>(container.TryResolve<PreparationScreen>());
    _achievementsScreen = Engine::Ref<AchievementsScreen>(container.TryResolve<AchievementsScreen>());
    _settings = Engine::Ref<Popups::SettingsPopup>(container.TryResolve<Popups::SettingsPopup>());
    _quitPopup = Engine::Ref<Popups::QuitPopup>(container.TryResolve<Popups::QuitPopup>());
}

void MainMenu::Start() {
    InstantScreen::Start();
    // Each listener captures `this`, which is why OnDestroy takes them all off before the base
    // class cleans up.
    _buttons.Add(_playBtn, [this] { PlayPress(); });
    _buttons.Add(_achievementsBtn, [this] { AchievementsPress(); });
    _buttons.Add(_settingsBtn, [this] { SettingsPress(); });
    _buttons.Add(_quitBtn, [this] { QuitPress(); });
    // The toolkit's back (Escape, the pad's east button) clicks the topmost back button: on the
    // title menu that is the quit button. A popup over the menu keeps back to itself.
    if (Engine::Button* quit = _quitBtn.Get(); quit && _quitPopup.Get()) {
        // Marked only when there is a popup to ask with, the same condition under which OnBack
        // reports back as handled.
        quit->SetBack(true);
    }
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
    // The manager's consent is asked last, after both pointers are known to be set, so it is never
    // asked for a switch that has no target.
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
    // A popup does not replace the menu, so neither the manager nor its consent is needed.
    if (Popups::SettingsPopup* settings = _settings.Get()) {
        settings->Show();
    }
}

void MainMenu::QuitPress() {
    if (Popups::QuitPopup* quit = _quitPopup.Get()) {
        quit->Show();
    }
}

bool MainMenu::OnBack() {
    // Without the popup there is nothing to ask with, so the caller is told that back was not
    // handled here.
    if (!_quitPopup.Get()) {
        return false;
    }
    QuitPress();
    return true;
}

REGISTER_COMPONENT(MainMenu)

} // namespace UI::Menu
