#pragma once

#include "platform/engine/Behaviour.hpp"
#include "platform/engine/Object.hpp"
#include "ui/helpers/ButtonListeners.hpp"

#include <string>
#include <vector>

namespace Core {
class IDailyLevels;
class ISceneCover;
} // namespace Core
namespace Engine {
class Button;
class Image;
class Text;
} // namespace Engine

namespace UI::Menu {

/// The preparation screen's Daily: opens today's lot (the UTC date of the game's clock) with the
/// bus chosen on the screen, the way Play starts a level. The first time in a run the lot is made
/// behind the loading screen, a slice a frame (its spinner turns meanwhile), which takes a moment;
/// after that it starts at once. Authored with
/// `_button`, required. A lot that can't be made leaves an error line in the log and goes back
/// to the menu.
///
/// Each time it is shown it shows today's records as a level card does, read from the save
/// under the lot's id (`daily-YYYY-MM-DD`) without making the lot: `_stars`, images of which
/// the first N are on for N recorded stars, and `_timeText`, the best time ("01:15", "--/--"
/// for none). Both optional.
class DailyLotButton final : public Engine::Behaviour {
    BUSBAY_COMPONENT(DailyLotButton)
public:
    void LoadFields(const Engine::JsonFields& fields) override;
    void Inject(const Engine::DiContainer& container) override;

    void DailyPress();
    /// Shows today's stars and best time again (done on every showing).
    void ShowRecords();

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDestroy() override;

private:
    Engine::Ref<Engine::Button> _button;
    std::vector<Engine::Ref<Engine::Image>> _stars;
    Engine::Ref<Engine::Text> _timeText;
    Core::IDailyLevels* _daily = nullptr;
    Core::ISceneCover* _cover = nullptr;
    Helpers::ButtonListeners _buttons;
};

} // namespace UI::Menu
