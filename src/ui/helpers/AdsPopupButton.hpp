#pragma once

#include "platform/engine/Behaviour.hpp"
#include "ui/helpers/ButtonListeners.hpp"

namespace UI::Helpers {

/// On a button: a click shows the cross-promotion popup (`UIManager::ShowAdsPopup`). The main
/// menu's "More games" button.
class AdsPopupButton final : public Engine::Behaviour {
    BUSBAY_COMPONENT(AdsPopupButton)
protected:
    void Awake() override;
    void OnDestroy() override;

private:
    ButtonListeners _buttons;
};

} // namespace UI::Helpers
