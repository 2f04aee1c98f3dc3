/*
 * Switches a screen by its object's active flag alone: the transition methods do the instant
 * change and then call the completion, if there is one, before they return.
 */
#include "ui/base/InstantScreen.hpp"

#include "platform/engine/GameObject.hpp"

namespace UI::Base {

bool InstantScreen::IsVisible() const {
    return GetGameObject().ActiveSelf();
}

void InstantScreen::ShowVisually(Callback onComplete) {
    ShowInstantVisually();
    if (onComplete) {
        onComplete();
    }
}

void InstantScreen::HideVisually(Callback onComplete) {
    HideInstantVisually();
    if (onComplete) {
        onComplete();
    }
}

void InstantScreen::ShowInstantVisually() {
    GetGameObject().SetActive(true);
}

void InstantScreen::HideInstantVisually() {
    GetGameObject().SetActive(false);
}

} // namespace UI::Base
