#pragma once

#include "ui/gameplay/FinishScreenBase.hpp"

namespace UI::Gameplay {

/// Shown by the HUD when a collision took the last star: restart the level, or the menu.
///
/// Authored fields: those of FinishScreenBase, "_restartBtn" (a Button).
class LooseScreen final : public FinishScreenBase {
    BUSBAY_COMPONENT(LooseScreen)
public:
    void LoadFields(const Engine::JsonFields& fields) override;

    void RestartPress();

protected:
    void Awake() override;

private:
    Engine::Ref<Engine::Button> _restartBtn;
};

} // namespace UI::Gameplay
