#pragma once

#include "platform/engine/Behaviour.hpp"
#include "platform/engine/Object.hpp"
#include "ui/helpers/ButtonListeners.hpp"

#include <string>

namespace Core {
class IDailyLevels;
class ISceneCover;
} // namespace Core
namespace Engine {
class Button;
}

namespace UI::Menu {

/// The preparation screen's Daily: opens today's lot (the UTC date of the game's clock) with the
/// bus chosen on the screen, the way Play starts a level. The first time in a run the lot is made
/// behind the loading screen, which takes a moment; after that it starts at once. Authored with
/// `_button`, required. A lot that can't be made leaves an error line in the log and goes back
/// to the menu.
class DailyLotButton final : public Engine::Behaviour {
    BUSBAY_COMPONENT(DailyLotButton)
public:
    void LoadFields(const Engine::JsonFields& fields) override;
    void Inject(const Engine::DiContainer& container) override;

    void DailyPress();

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    Engine::Ref<Engine::Button> _button;
    Core::IDailyLevels* _daily = nullptr;
    Core::ISceneCover* _cover = nullptr;
    Helpers::ButtonListeners _buttons;
};

} // namespace UI::Menu
