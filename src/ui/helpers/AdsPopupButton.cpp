/*
 * Opens the ads popup when the button on the same object is clicked.
 */
#include "ui/helpers/AdsPopupButton.hpp"

#include "platform/assets/ComponentRegistry.hpp"
#include "platform/engine/GameObject.hpp"
#include "platform/ui/Button.hpp"
#include "ui/UIManager.hpp"

namespace UI::Helpers {

void AdsPopupButton::Awake() {
    // The handler captures nothing and looks the manager up at each click, so a missing one makes
    // the click do nothing.
    _buttons.Add(Engine::Ref<Engine::Button>(GetGameObject().GetComponent<Engine::Button>()), [] {
        if (UIManager* manager = UIManager::Instance()) {
            manager->ShowAdsPopup();
        }
    });
}

void AdsPopupButton::OnDestroy() {
    _buttons.RemoveAll();
}

REGISTER_COMPONENT(AdsPopupButton)

} // namespace UI::Helpers
