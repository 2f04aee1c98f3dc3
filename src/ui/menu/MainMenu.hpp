#pragma once

#include "platform/engine/Object.hpp"
#include "ui/base/InstantScreen.hpp"
#include "ui/helpers/ButtonListeners.hpp"

namespace Engine {
class Button;
} // namespace Engine

namespace UI::Popups {
class QuitPopup;
class SettingsPopup;
} // namespace UI::Popups

namespace UI::Menu {

class AchievementsScreen;
class PreparationScreen;

/// The title menu: play (to the preparation screen), achievements, settings and quit (the two
/// popups, shown over the menu). Raises `MainMenuOpened` each time it begins to show, also on
/// the way back from another screen. Back (Escape, the pad's east button) on the title menu is
/// the quit button: it asks whether to leave.
///
/// Authored fields: those of UIScreen, "_playBtn", "_achievementsBtn", "_settingsBtn",
/// "_quitBtn" (paths of Buttons). Injected: the preparation and achievements screens and the
/// settings and quit popups, when bound.
class MainMenu final : public Base::InstantScreen {
    BUSBAY_COMPONENT(MainMenu)
public:
    void LoadFields(const Engine::JsonFields& fields) override;
    void Inject(const Engine::DiContainer& container) override;

    void PlayPress();
    void AchievementsPress();
    void SettingsPress();
    void QuitPress();

    /// Back on the title menu asks whether to quit; false without a quit popup.
    bool OnBack() override;

protected:
    /// The framework's start, then the buttons' listeners.
    void Start() override;
    void OnDestroy() override;
    void OnShowStart() override;

private:
    Engine::Ref<Engine::Button> _playBtn;
    Engine::Ref<Engine::Button> _achievementsBtn;
    Engine::Ref<Engine::Button> _settingsBtn;
    Engine::Ref<Engine::Button> _quitBtn;
    Engine::Ref<PreparationScreen> _preparationScreen;
    Engine::Ref<AchievementsScreen> _achievementsScreen;
    Engine::Ref<Popups::SettingsPopup> _settings;
    Engine::Ref<Popups::QuitPopup> _quitPopup;
    Helpers::ButtonListeners _buttons;
};

} // namespace UI::Menu
