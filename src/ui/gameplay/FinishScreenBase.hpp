#pragma once

#include "platform/engine/Object.hpp"
#include "ui/base/InstantScreen.hpp"
#include "ui/helpers/ButtonListeners.hpp"

namespace Engine {
class Button;
} // namespace Engine

namespace UI::Gameplay {

/// The common part of the win and lose screens: a popup of the HUD, shown and hidden only by
/// it (its start step does nothing, so it does not apply "_showOnStart"), with a button back to
/// the main menu. The screen's click handlers are added at its creation, the menu button's
/// first, and taken off at its destruction.
///
/// Authored fields: "_menuBtn" (a Button).
class FinishScreenBase : public Base::InstantScreen {
public:
    void LoadFields(const Engine::JsonFields& fields) override;

    /// The menu button: back to the main menu through the game manager.
    void MenuPressed();

protected:
    void Awake() override;
    /// Shown and hidden only by the HUD.
    void Start() override {}
    void OnDestroy() override;

    Engine::Ref<Engine::Button> _menuBtn;
    Helpers::ButtonListeners _buttons;
};

} // namespace UI::Gameplay
