#pragma once

#include "core/Event.hpp"
#include "platform/engine/Behaviour.hpp"
#include "platform/engine/Object.hpp"

#include <string>
#include <vector>

namespace Engine {
class Button;
class Image;
class Text;
} // namespace Engine
namespace Data {
class LevelData;
} // namespace Data

namespace UI::Menu {

/// One level in the season's level list: its name, its recorded stars, its best time and a
/// frame that marks it as selected. A click on the item's own Button raises `Clicked` with the
/// level shown.
///
/// The par time, when the level has one, shows as "par 0:42" in the "_parText" Text (optional).
///
/// Authored fields: "_nameText", "_timeText", "_parText" (paths of Texts), "_stars" (paths of Images, one
/// per star, three as a rule), "_selectFrame" (path of an Image, switched on while selected).
class SeasonLevelListItem final : public Engine::Behaviour {
    BUSBAY_COMPONENT(SeasonLevelListItem)
public:
    void LoadFields(const Engine::JsonFields& fields) override;

    /// Shows `level`: its name, star i drawn when i < the recorded stars, and its best time.
    void SetData(Data::LevelData* level);
    /// Switches the select frame on or off.
    void SetSelected(bool selected);
    /// Raises `Clicked` with the level shown; nothing while no level is shown.
    void InvokeClick();

    /// The level shown, or null before the first `SetData`.
    Data::LevelData* Level() const { return _level; }

    /// A best time in whole seconds as the list shows it: "--/--" for none (0 or below), else
    /// minutes and seconds, each at least two digits ("01:15"; "100:00" for 100 minutes).
    static std::string FormatBestTime(int seconds);
    /// A par time as the card shows it: "par M:SS" ("par 0:42", "par 12:05"), empty for none
    /// (0 or below).
    static std::string FormatParTime(int seconds);

    /// Raised with the level shown when the item is clicked.
    Core::Event<Data::LevelData*> Clicked;

protected:
    /// Puts the select frame on top of the item's other parts and listens to the item's Button.
    void Awake() override;
    void OnDestroy() override;

private:
    Data::LevelData* _level = nullptr;
    Engine::Ref<Engine::Text> _nameText;
    std::vector<Engine::Ref<Engine::Image>> _stars;
    Engine::Ref<Engine::Text> _timeText;
    Engine::Ref<Engine::Text> _parText;
    Engine::Ref<Engine::Image> _selectFrame;
    Engine::Ref<Engine::Button> _button;
    int _clickHandle = -1;
};

} // namespace UI::Menu
