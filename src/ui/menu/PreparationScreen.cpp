/*
 * Turns the picks made in a bus switcher, a season switcher and a level list into a started level
 * or a replayed run. Picking a season refills the list and then clicks the preselected item in
 * code, so that level arrives through LevelListOnLevelSelected just as a player's click does. The
 * chosen level is held in _selectedLevel, the chosen bus in Core::GameManager::SelectedBus.
 * Handlers update these before they call RefreshWatchButton, which works out the watch button from
 * both. Inject has to run before a showing, since the switchers are filled from the injected
 * vectors.
 */
#include "ui/menu/PreparationScreen.hpp"

#include "core/GameManager.hpp"
#include "platform/assets/ComponentRegistry.hpp"
#include "platform/assets/LoadContext.hpp"
#include "platform/di/DiContainer.hpp"
#include "platform/engine/GameObject.hpp"
#include "platform/engine/Log.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/Image.hpp"
#include "progress/BusData.hpp"
#include "progress/LevelData.hpp"
#include "progress/LevelsSeasonData.hpp"
#include "ui/UIManager.hpp"
#include "ui/helpers/BusSwitcher.hpp"
#include "ui/helpers/SeasonSwitcher.hpp"
#include "ui/menu/IReplayShelf.hpp"
#include "ui/menu/MainMenu.hpp"
#include "ui/menu/SeasonLevelList.hpp"
#include "ui/menu/SeasonLevelListItem.hpp"

#include <algorithm>
#include <utility>

namespace UI::Menu {
namespace {

// Does nothing when the reference yields no object, so callers need no check of their own.
void SetShown(const Engine::Ref<Engine::GameObject>& object, bool shown) {
    if (Engine::GameObject* target = object.Get()) {
        target->SetActive(shown);
    }
}

} // namespace

void PreparationScreen::LoadFields(const Engine::JsonFields& fields) {
    InstantScreen::LoadFields(fields);
    fields.Read("_busSwitcher", _busSwitcher);
    fields.Read("_busPreview", _busPreview);
    fields.Read("_levelList", _levelList);
    fields.Read("_seasonSwitcher", _seasonSwitcher);
    fields.Read("_seasonProgressIndicator", _seasonProgressIndicator);
    fields.Read("_progressText", _progressText);
    fields.Read("_finishedText", _finishedText);
    fields.Read("_menuBtn", _menuBtn);
    fields.Read("_playBtn", _playBtn);
    fields.Read("_watchBtn", _watchBtn);
}

// Only the addresses of the bus and season vectors are kept, so the container's vectors must
// outlive this screen. The main menu and the replay shelf may be unbound, which is why their users
// test for null.
void PreparationScreen::Inject(const Engine::DiContainer& container) {
    _mainMenu = Engine::Ref<MainMenu>(container.TryResolve<MainMenu>());
    _buses = &container.Resolve<const std::vector<Data::BusData*>>();
    _seasons = &container.Resolve<const std::vector<Data::LevelsSeasonData*>>();
    _replays = container.TryResolve<IReplayShelf>();
}

void PreparationScreen::Awake() {
    InstantScreen::Awake();
    _buttons.Add(_playBtn, [this] { PlayPress(); });
    _buttons.Add(_menuBtn, [this] { MenuPress(); });
    _buttons.Add(_watchBtn, [this] { WatchPress(); });
    if (Helpers::BusSwitcher* switcher = _busSwitcher.Get()) {
        switcher->ItemSelected.Subscribe(this, &PreparationScreen::BusSwitcherOnItemSelected);
    }
    if (Helpers::SeasonSwitcher* switcher = _seasonSwitcher.Get()) {
        switcher->ItemSelected.Subscribe(this, &PreparationScreen::SeasonSwitcherOnItemSelected);
    }
    if (SeasonLevelList* list = _levelList.Get()) {
        list->LevelSelected.Subscribe(this, &PreparationScreen::LevelListOnLevelSelected);
    }
}

// Undoes Awake while the base class is still set up: the button callbacks capture this and the
// events hold it as listener, so none may stay registered once the screen is gone.
void PreparationScreen::OnDestroy() {
    _buttons.RemoveAll();
    if (Helpers::BusSwitcher* switcher = _busSwitcher.Get()) {
        switcher->ItemSelected.Unsubscribe(this, &PreparationScreen::BusSwitcherOnItemSelected);
    }
    if (Helpers::SeasonSwitcher* switcher = _seasonSwitcher.Get()) {
        switcher->ItemSelected.Unsubscribe(this, &PreparationScreen::SeasonSwitcherOnItemSelected);
    }
    if (SeasonLevelList* list = _levelList.Get()) {
        list->LevelSelected.Unsubscribe(this, &PreparationScreen::LevelListOnLevelSelected);
    }
    InstantScreen::OnDestroy();
}

void PreparationScreen::OnShowStart() {
    if (Helpers::BusSwitcher* switcher = _busSwitcher.Get(); switcher && _buses) {
        switcher->Populate(*_buses);
    }
    if (Helpers::SeasonSwitcher* switcher = _seasonSwitcher.Get(); switcher && _seasons) {
        switcher->Populate(*_seasons);
    }
    // The exchange reads the flag and clears it in one step, so one ShowWatchedAgain call affects
    // a single showing. SelectAgain runs after both Populate calls because it picks by index among
    // the items on offer.
    if (std::exchange(_keepSelection, false)) {
        SelectAgain();
    }
}

void PreparationScreen::SelectAgain() {
    const Data::BusData* bus = Core::GameManager::SelectedBus;
    const Data::LevelData* level = Core::GameManager::SelectedLevel();
    if (Helpers::BusSwitcher* switcher = _busSwitcher.Get(); switcher && _buses && bus) {
        if (auto found = std::find(_buses->begin(), _buses->end(), bus); found != _buses->end()) {
            switcher->SetItem(static_cast<int>(found - _buses->begin()));
        }
    }
    if (Helpers::SeasonSwitcher* switcher = _seasonSwitcher.Get(); switcher && _seasons && level) {
        // A level does not tell which season it belongs to here, so the seasons are searched for
        // the same LevelData pointer. A level found in the second season gives i = 1.
        for (size_t i = 0; i < _seasons->size(); ++i) {
            const std::vector<Data::LevelData*>& levels = (*_seasons)[i]->Levels();
            if (std::find(levels.begin(), levels.end(), level) != levels.end()) {
                // The season has to become current before the level is clicked, because
                // SelectListedLevel finds only items the list is showing at that moment.
                switcher->SetItem(static_cast<int>(i));
                SelectListedLevel(level);
                break;
            }
        }
    }
}

// Goes through the item's own click, so the select frame, the play button and _selectedLevel
// change together. A null level, or one that is not listed, leaves the selection as it is.
void PreparationScreen::SelectListedLevel(const Data::LevelData* level) {
    if (SeasonLevelList* list = _levelList.Get(); list && level) {
        for (const Engine::Ref<SeasonLevelListItem>& active : list->ActiveItems()) {
            if (SeasonLevelListItem* item = active.Get(); item && item->Level() == level) {
                item->InvokeClick();
                // Leaving right after the click also means the loop does not step on through
                // ActiveItems, should a listener have refilled the list.
                break;
            }
        }
    }
}

void PreparationScreen::BusSwitcherOnItemSelected(Data::BusData* bus) {
    if (Engine::Image* preview = _busPreview.Get()) {
        preview->SetPicture(bus->Preview());
    }
    // Stored before the refresh below, which reads SelectedBus to find the replay.
    Core::GameManager::SelectedBus = bus;
    RefreshWatchButton();
}

void PreparationScreen::SeasonSwitcherOnItemSelected(Data::LevelsSeasonData* season) {
    const std::vector<Data::LevelData*>& levels = season->Levels();
    if (SeasonLevelList* list = _levelList.Get()) {
        // The list is filled first because the preselection at the end searches its active items.
        list->Populate(levels);
    }
    SetPlayButtonShown(false);

    const Data::SeasonProgress progress = season->Progress();
    if (Engine::Image* indicator = _seasonProgressIndicator.Get()) {
        indicator->SetFillAmount(progress.Fill());
    }
    SetShown(_finishedText, progress.Finished());
    SetShown(_progressText, !progress.Finished());
    // The earlier level belongs to the list just replaced. It is cleared before the preselection,
    // as clearing it afterwards would wipe out the level that click sets.
    _selectedLevel = nullptr;
    RefreshWatchButton();

    // Preselected is an optional index into this season's levels: a value of 2 clicks the item
    // showing levels[2]. Without a value null is passed, nothing is clicked, and the play button
    // stays hidden until the player picks a level.
    SelectListedLevel(progress.Preselected ? levels[*progress.Preselected] : nullptr);
}

void PreparationScreen::LevelListOnLevelSelected(Data::LevelData* level) {
    SetPlayButtonShown(true);
    _selectedLevel = level;
    RefreshWatchButton();
}

void PreparationScreen::PlayPress() {
    if (!_selectedLevel) {
        SetPlayButtonShown(false);
        return;
    }
    // The manager can turn the press down, and then nothing starts. With no manager there is
    // nobody to ask and the start goes ahead.
    if (UIManager* manager = GetUIManager(); manager && !manager->TakesPlayerSwitch("Play")) {
        return;
    }
    Core::GameManager* gameManager = Core::GameManager::Instance();
    if (!gameManager) {
        Engine::Log::Error("Can't start level " + _selectedLevel->SaveId() + ": there is no game manager");
        return;
    }
    gameManager->StartLevel(_selectedLevel);
}

// Replays are looked up by the level's save id and the bus's position in _buses, so the third bus
// is asked for as 2. Each check that can end the press comes before Watch, so a replay is not
// readied unless a game manager is there to start the level.
void PreparationScreen::WatchPress() {
    if (!_selectedLevel || !_replays || !_buses) {
        RefreshWatchButton();
        return;
    }
    const auto bus = std::find(_buses->begin(), _buses->end(), Core::GameManager::SelectedBus);
    if (bus == _buses->end()) {
        return;
    }
    if (UIManager* manager = GetUIManager(); manager && !manager->TakesPlayerSwitch("Watch best run")) {
        return;
    }
    Core::GameManager* gameManager = Core::GameManager::Instance();
    if (!gameManager) {
        Engine::Log::Error("Can't watch level " + _selectedLevel->SaveId() + ": there is no game manager");
        return;
    }
    // Watch comes before StartLevel because the replay must be ready when the level starts. When
    // it returns false no level starts, and the button is worked out anew from what the shelf now
    // holds.
    if (_replays->Watch(_selectedLevel->SaveId(), static_cast<int>(bus - _buses->begin()))) {
        gameManager->StartLevel(_selectedLevel);
    } else {
        RefreshWatchButton();
    }
}

void PreparationScreen::RefreshWatchButton() {
    Engine::Button* button = _watchBtn.Get();
    if (!button) {
        return;
    }
    bool shown = false;
    if (_selectedLevel && _replays && _buses) {
        const auto bus = std::find(_buses->begin(), _buses->end(), Core::GameManager::SelectedBus);
        // The end test comes first: a null or unlisted selected bus has no index to ask about, and
        // the button is then hidden.
        shown = bus != _buses->end() &&
                _replays->HasReplay(_selectedLevel->SaveId(), static_cast<int>(bus - _buses->begin()));
    }
    button->GetGameObject().SetActive(shown);
}

void PreparationScreen::MenuPress() {
    UIManager* manager = GetUIManager();
    // The menu is tested before the manager is asked, so a switch is not requested when there is
    // no screen to go to.
    if (MainMenu* menu = _mainMenu.Get();
        manager && menu && manager->TakesPlayerSwitch("back to the main menu")) {
        manager->ShowScreen(*menu);
    }
}

bool PreparationScreen::OnBack() {
    MenuPress();
    // Reports back as handled even when MenuPress could not leave the screen.
    return true;
}

void PreparationScreen::SetPlayButtonShown(bool shown) {
    if (Engine::Button* button = _playBtn.Get()) {
        button->GetGameObject().SetActive(shown);
    }
}

REGISTER_COMPONENT(PreparationScreen)

} // namespace UI::Menu
