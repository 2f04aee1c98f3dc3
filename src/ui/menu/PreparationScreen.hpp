#pragma once

#include "platform/engine/Object.hpp"
#include "ui/base/InstantScreen.hpp"
#include "ui/helpers/ButtonListeners.hpp"

#include <vector>

namespace Engine {
class Button;
class GameObject;
class Image;
} // namespace Engine
namespace Data {
class BusData;
class LevelData;
class LevelsSeasonData;
} // namespace Data
namespace UI::Helpers {
class BusSwitcher;
class SeasonSwitcher;
} // namespace UI::Helpers

namespace UI::Menu {

class IReplayShelf;
class MainMenu;
class SeasonLevelList;

/// Where the player picks a season, one of its levels and a bus, and starts the level. Every
/// showing starts again at the first bus and the first season; choosing a season lists its
/// levels with their records, shows how far the player has come in it (the season's Progress:
/// the indicator's fill is the stars won over three per level; the finished text replaces the
/// progress text once every star is won) and preselects its first level without a best time, or
/// its last level when every one has a time. The chosen bus is the game manager's selected bus
/// at once; Play starts the selected level through the game manager. The watch button ("Watch
/// best run") is shown while the selected level and bus have a kept replay, and plays it (the
/// replay shelf, when bound, readies the replay; the level starts as Play starts it). After a
/// watched replay the screen comes back with the level and the bus it showed (ShowWatchedAgain).
/// The menu button (and back) return to the main menu.
///
/// Authored fields: those of UIScreen, "_busSwitcher", "_seasonSwitcher", "_levelList" (paths
/// of a BusSwitcher, a SeasonSwitcher and a SeasonLevelList), "_busPreview",
/// "_seasonProgressIndicator" (paths of Images), "_progressText", "_finishedText" (paths of
/// objects), "_menuBtn", "_playBtn", "_watchBtn" (paths of Buttons). Injected: the main menu (when bound),
/// the buses (`std::vector<Data::BusData*>`) and the seasons
/// (`std::vector<Data::LevelsSeasonData*>`).
class PreparationScreen final : public Base::InstantScreen {
    BUSBAY_COMPONENT(PreparationScreen)
public:
    void LoadFields(const Engine::JsonFields& fields) override;
    void Inject(const Engine::DiContainer& container) override;

    /// Starts the selected level; with none selected, hides the play button instead.
    void PlayPress();
    /// Back to the main menu.
    void MenuPress();
    /// Back here does what the menu button does.
    bool OnBack() override;

    /// Plays the kept replay of the selected level and bus, when there is one.
    void WatchPress();
    /// The next showing (after a watched replay) keeps the game manager's level and bus
    /// selected, rather than starting from the first bus and season.
    void ShowWatchedAgain() { _keepSelection = true; }

    /// The level Play would start, or null.
    Data::LevelData* SelectedLevel() const { return _selectedLevel; }

protected:
    /// Listens to the buttons, the switchers and the level list.
    void Awake() override;
    void OnDestroy() override;
    /// Offers the buses and the seasons again, from the first of each.
    void OnShowStart() override;

private:
    void BusSwitcherOnItemSelected(Data::BusData* bus);
    void SeasonSwitcherOnItemSelected(Data::LevelsSeasonData* season);
    void LevelListOnLevelSelected(Data::LevelData* level);
    void SetPlayButtonShown(bool shown);
    /// Selects `level` in the level list, as a click on its item does, when it is listed.
    void SelectListedLevel(const Data::LevelData* level);
    /// Makes the game manager's bus and level current in the switchers and the list.
    void SelectAgain();
    /// Shows the watch button while the selected level and bus have a replay.
    void RefreshWatchButton();

    Engine::Ref<Helpers::BusSwitcher> _busSwitcher;
    Engine::Ref<Engine::Image> _busPreview;
    Engine::Ref<SeasonLevelList> _levelList;
    Engine::Ref<Helpers::SeasonSwitcher> _seasonSwitcher;
    Engine::Ref<Engine::Image> _seasonProgressIndicator;
    Engine::Ref<Engine::GameObject> _progressText;
    Engine::Ref<Engine::GameObject> _finishedText;
    Engine::Ref<Engine::Button> _menuBtn;
    Engine::Ref<Engine::Button> _watchBtn;
    IReplayShelf* _replays = nullptr;
    Engine::Ref<Engine::Button> _playBtn;
    Engine::Ref<MainMenu> _mainMenu;
    const std::vector<Data::BusData*>* _buses = nullptr;
    const std::vector<Data::LevelsSeasonData*>* _seasons = nullptr;
    Data::LevelData* _selectedLevel = nullptr;
    bool _keepSelection = false;
    Helpers::ButtonListeners _buttons;
};

} // namespace UI::Menu
