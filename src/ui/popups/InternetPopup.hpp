#pragma once

#include "platform/engine/Object.hpp"
#include "platform/engine/Task.hpp"
#include "ui/base/AppearingScreen.hpp"
#include "ui/helpers/ButtonListeners.hpp"

namespace Engine {
class Button;
} // namespace Engine

namespace UI::Popups {

/// Says that the internet can't be reached. From its creation on it asks every 100 ms of real
/// time whether the internet is reachable (`Application::IsInternetReachable`), and while it is
/// not, shows itself whenever it is not visible, then waits out its fade (⌊_appearanceSpeed ×
/// 1000⌋ + 100 ms) before asking again. It never closes by itself: the player closes it, and
/// if the machine is still offline it comes back at the next poll. While a level is on screen
/// (the HUD is the active screen) it waits: a level needs no connection, and a popup over it
/// would take the keys from the driver (one still shown from the menus is closed); it shows
/// again once the player is back in the menus.
///
/// Authored fields: those of AppearingScreen, "_closeBtn" (a Button).
class InternetPopup final : public Base::AppearingScreen {
    BUSBAY_COMPONENT(InternetPopup)
public:
    /// Milliseconds between two polls.
    static constexpr int POLL_MS = 100;

    void LoadFields(const Engine::JsonFields& fields) override;
    bool OnBack() override;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    /// The watch; runs until the program stops, or until the popup is gone.
    static Engine::Task<> CheckForInternet(Engine::Ref<InternetPopup> popup);
    /// True while the HUD of a level is the active screen.
    static bool LevelOnScreen();

    Engine::Ref<Engine::Button> _closeBtn;
    Helpers::ButtonListeners _buttons;
};

} // namespace UI::Popups
