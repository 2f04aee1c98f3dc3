#pragma once

#include "platform/di/IInstaller.hpp"
#include "platform/engine/Behaviour.hpp"
#include "platform/engine/Object.hpp"

namespace UI::Popups {
class AppAdsPopup;
class LoadingScreen;
class QuitPopup;
class SettingsPopup;
} // namespace UI::Popups
namespace UI::Menu {
class AchievementsScreen;
class MainMenu;
class PreparationScreen;
} // namespace UI::Menu
namespace UI::Gameplay {
class Overlay;
} // namespace UI::Gameplay

namespace UI {

/// The screens of the persistent interface root, and their bindings: each screen that is set
/// is bound as its own class (no identifier) when the start-up scene is built, before any
/// component is injected, in the order loading screen, HUD, main menu, preparation screen,
/// achievements screen, quit popup, settings popup, cross-promotion popup. A screen left unset is not bound:
/// whoever asks for it gets none.
///
/// Authored fields (paths of the screens' objects in the scene): "_loadingScreen", "_overlay",
/// "_main": {"MainMenu", "PreparationScreen", "AchievementsScreen"},
/// "_popups": {"QuitPopup", "SettingsPopup", "AppAdsPopup"}.
class UIContext final : public Engine::Behaviour, public Engine::IInstaller {
    BUSBAY_COMPONENT(UIContext)
public:
    /// The full screens of the menus.
    struct MainLinks {
        Engine::Ref<UI::Menu::MainMenu> MainMenu;
        Engine::Ref<UI::Menu::PreparationScreen> PreparationScreen;
        Engine::Ref<UI::Menu::AchievementsScreen> AchievementsScreen;
    };
    /// The popups shown over the menus.
    struct PopupsLinks {
        Engine::Ref<UI::Popups::QuitPopup> QuitPopup;
        Engine::Ref<UI::Popups::SettingsPopup> SettingsPopup;
        Engine::Ref<UI::Popups::AppAdsPopup> AppAdsPopup;
    };

    void LoadFields(const Engine::JsonFields& fields) override;
    void InstallBindings(Engine::DiContainer& container) override;

    UI::Popups::LoadingScreen* LoadingScreen() const { return _loadingScreen.Get(); }
    const MainLinks& MainMenu() const { return _main; }
    const PopupsLinks& Popups() const { return _popups; }
    UI::Gameplay::Overlay* Overlay() const { return _overlay.Get(); }

private:
    Engine::Ref<UI::Popups::LoadingScreen> _loadingScreen;
    MainLinks _main;
    PopupsLinks _popups;
    Engine::Ref<UI::Gameplay::Overlay> _overlay;
};

} // namespace UI
