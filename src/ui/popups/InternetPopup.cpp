/*
 * Shows a popup while the internet can't be reached, driven by a polling task that Awake starts
 * and that runs whether or not the popup is visible. The player can close it by button or back,
 * which leaves the task running.
 */
#include "ui/popups/InternetPopup.hpp"

#include "platform/assets/ComponentRegistry.hpp"
#include "platform/assets/LoadContext.hpp"
#include "platform/engine/Application.hpp"
#include "platform/ui/Button.hpp"
#include "ui/UIManager.hpp"
#include "ui/gameplay/Overlay.hpp"

#include <cmath>

namespace UI::Popups {

void InternetPopup::LoadFields(const Engine::JsonFields& fields) {
    AppearingScreen::LoadFields(fields);
    fields.Read("_closeBtn", _closeBtn);
}

void InternetPopup::Awake() {
    AppearingScreen::Awake();
    _buttons.Add(_closeBtn, [this] { Hide(); });
    // The watch lives on its own; it ends once the program stops or this popup is gone.
    (void)CheckForInternet(Engine::Ref<InternetPopup>(this));
}

void InternetPopup::OnDestroy() {
    _buttons.RemoveAll();
    AppearingScreen::OnDestroy();
}

bool InternetPopup::OnBack() {
    Hide();
    return true;
}

bool InternetPopup::LevelOnScreen() {
    const UIManager* manager = UIManager::Instance();
    // Without a manager or an active screen this is false, and the watch behaves as in the menus.
    return manager && dynamic_cast<const Gameplay::Overlay*>(manager->ActiveScreen()) != nullptr;
}

Engine::Task<> InternetPopup::CheckForInternet(Engine::Ref<InternetPopup> popup) {
    while (InternetPopup* self = popup.Get()) {
        if (LevelOnScreen()) {
            // One shown over the menus goes once the level is on screen.
            if (self->IsVisible()) {
                self->Hide();
            }
        } else if (!Engine::Application::IsInternetReachable() && !self->IsVisible()) {
            self->Show();
            // With _appearanceSpeed at 0.25 this is 250 + 100 = 350 ms; the ordinary poll delay at
            // the end of the loop follows on top.
            int fadeMs = static_cast<int>(std::floor(self->_appearanceSpeed * 1000.0f)) + POLL_MS;
            co_await Engine::Delay(fadeMs);
            // The popup may have been destroyed during the wait, so self must not be used after it
            // without asking the Ref again.
            if (!popup.Get()) {
                break;
            }
        }
        co_await Engine::Delay(POLL_MS);
    }
}

REGISTER_COMPONENT(InternetPopup)

} // namespace UI::Popups
