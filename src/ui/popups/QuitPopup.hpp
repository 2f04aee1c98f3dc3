#pragma once

#include "platform/engine/Object.hpp"
#include "ui/base/AppearingScreen.hpp"
#include "ui/helpers/ButtonListeners.hpp"

namespace Engine {
class Button;
} // namespace Engine

namespace UI::Popups {

/// Asks whether to leave the game. Yes ends the run the way closing the window does (the
/// program stops after the frame, and shuts down in order: services disposed, data written,
/// the summary given); no, and back, close the popup. Fades in and out.
///
/// Authored fields: those of AppearingScreen, "_yesBtn", "_noBtn" (Buttons).
class QuitPopup final : public Base::AppearingScreen {
    BUSBAY_COMPONENT(QuitPopup)
public:
    void LoadFields(const Engine::JsonFields& fields) override;

    void YesPressed();
    void NoPressed();
    bool OnBack() override;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    Engine::Ref<Engine::Button> _yesBtn;
    Engine::Ref<Engine::Button> _noBtn;
    Helpers::ButtonListeners _buttons;
};

} // namespace UI::Popups
