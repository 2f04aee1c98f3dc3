#pragma once

#include "platform/engine/Object.hpp"
#include "ui/base/InstantScreen.hpp"
#include "ui/helpers/ButtonListeners.hpp"

namespace Engine {
class Button;
} // namespace Engine

namespace UI::Gameplay {

/// Shown by the HUD while the game is paused: back to the menu, restart, or continue (the only
/// way a pause ends). Shown and hidden only by the HUD: its start step does nothing. Its click
/// handlers are added at its creation (menu, restart, continue).
///
/// Authored fields: "_menuBtn", "_restartBtn", "_continueBtn" (Buttons).
class PauseScreen final : public Base::InstantScreen {
    BUSBAY_COMPONENT(PauseScreen)
public:
    void LoadFields(const Engine::JsonFields& fields) override;

    void MenuPress();
    void RestartPress();
    void ContinuePress();

protected:
    void Awake() override;
    void Start() override {}
    void OnDestroy() override;

private:
    Engine::Ref<Engine::Button> _menuBtn;
    Engine::Ref<Engine::Button> _restartBtn;
    Engine::Ref<Engine::Button> _continueBtn;
    Helpers::ButtonListeners _buttons;
};

} // namespace UI::Gameplay
