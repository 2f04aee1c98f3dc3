#include "ui/menu/MainMenu.hpp"

#include "core/EventManager.hpp"
#include "platform/assets/ComponentRegistry.hpp"
#include "platform/assets/LoadContext.hpp"
#include "platform/di/DiContainer.hpp"
#include "platform/ui/Button.hpp"
#include "ui/UIManager.hpp"

namespace UI::Menu {

void MainMenu::LoadFields(const Engine::JsonFields& fields) {
    InstantScreen::LoadFields(fields);
    fields.Read("_playBtn", _playBtn);
    fields.Read("_achievementsBtn", _achievementsBtn);
    fields.Read("_settingsBtn", _settingsBtn);
    fields.Read("_quitBtn", _quitBtn);
}

void MainMenu::Inject(const Engine::DiContainer& container) {
    (void)container;
}

void MainMenu::Start() {
    InstantScreen::Start();
    Listen(_playBtn, &MainMenu::PlayPress);
    Listen(_achievementsBtn, &MainMenu::AchievementsPress);
    Listen(_settingsBtn, &MainMenu::SettingsPress);
    Listen(_quitBtn, &MainMenu::QuitPress);
}

void MainMenu::Listen(Engine::Ref<Engine::Button>& button, void (MainMenu::*press)()) {
    if (Engine::Button* target = button.Get()) {
        _listeners.push_back({button, target->Clicked.Add([this, press] { (this->*press)(); })});
    }
}

void MainMenu::OnDestroy() {
    for (Listener& listener : _listeners) {
        if (Engine::Button* button = listener.Button.Get()) {
            button->Clicked.Remove(listener.Handle);
        }
    }
    _listeners.clear();
    InstantScreen::OnDestroy();
}

void MainMenu::OnShowStart() {
    Core::EventManager::UI::OnMainMenuOpened();
}

void MainMenu::PlayPress() {}

void MainMenu::AchievementsPress() {
    // Opens the achievements screen once it exists.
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
