/*
 * Starts today's lot on a press and shows its recorded stars and best time. A lot already made
 * starts at once; otherwise the cover comes up first and a separate task makes the lot and starts
 * it. That task never touches the button, and it looks up the UI and game managers only after its
 * waits, as either may be gone by then.
 */
#include "ui/menu/DailyLotButton.hpp"

#include "core/GameManager.hpp"
#include "core/IDailyLevels.hpp"
#include "core/IPlayableLevel.hpp"
#include "core/ISceneCover.hpp"
#include "platform/assets/ComponentRegistry.hpp"
#include "platform/assets/LoadContext.hpp"
#include "platform/di/DiContainer.hpp"
#include "platform/engine/Log.hpp"
#include "platform/engine/Task.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/Text.hpp"
#include "progress/LevelData.hpp"
#include "ui/UIManager.hpp"
#include "ui/menu/SeasonLevelListItem.hpp"

namespace UI::Menu {
namespace {

/// Frames of the loading screen drawn before the lot is made, so the player sees it come up.
constexpr int SHOWN_BEFORE_MAKING_MS = 100;

/// Makes the lot behind the cover, a slice a frame so the loading screen keeps moving, then
/// starts it; a task of its own, since the screen that asked for it is hidden by then.
Engine::Task<> MakeThenStart(Core::IDailyLevels* daily, std::string levelId) {
    // `levelId` is taken by value, so it lives in the coroutine's own frame across the waits.
    co_await Engine::Delay(SHOWN_BEFORE_MAKING_MS);
    Core::IPlayableLevel* level = co_await daily->MakeLevel(levelId);
    if (UIManager* screens = UIManager::Instance()) {
        co_await screens->WaitUntilCanBeShown();
    }
    Core::GameManager* manager = Core::GameManager::Instance();
    if (!manager) {
        co_return;
    }
    // The cover is already up here, so a null level has to lead somewhere: the menu is opened
    // instead.
    if (level) {
        manager->StartLevelBehindCover(level);
    } else {
        manager->OpenMenu();
    }
}

} // namespace

REGISTER_COMPONENT(DailyLotButton)

void DailyLotButton::LoadFields(const Engine::JsonFields& fields) {
    fields.Require("_button", _button);
    fields.Read("_stars", _stars);
    fields.Read("_timeText", _timeText);
}

void DailyLotButton::Inject(const Engine::DiContainer& container) {
    _daily = container.TryResolve<Core::IDailyLevels>();
    _cover = container.TryResolve<Core::ISceneCover>();
}

void DailyLotButton::Awake() {
    _buttons.Add(_button, [this] { DailyPress(); });
}

void DailyLotButton::OnEnable() {
    ShowRecords();
}

void DailyLotButton::ShowRecords() {
    // Without the daily service the stars and the time stay as they were.
    if (!_daily) {
        return;
    }
    const std::string id = _daily->TodaysLevelId();
    const int stars = Data::LevelData::RecordedStarsOf(id);
    for (size_t i = 0; i < _stars.size(); ++i) {
        if (Engine::Image* star = _stars[i].Get()) {
            // With 2 recorded stars, images 0 and 1 are on and image 2 is off; a count above the
            // number of images turns them all on.
            star->SetEnabled(static_cast<int>(i) < stars);
        }
    }
    if (Engine::Text* text = _timeText.Get()) {
        text->SetText(SeasonLevelListItem::FormatBestTime(Data::LevelData::BestTimeOf(id)));
    }
}

void DailyLotButton::OnDestroy() {
    _buttons.RemoveAll();
}

void DailyLotButton::DailyPress() {
    Core::GameManager* manager = Core::GameManager::Instance();
    if (!manager || !_daily) {
        Engine::Log::Error("Daily lot: there is no game to start it in");
        return;
    }
    // Read once, so that the check and the start use the same lot even if the day changes in
    // between.
    const std::string id = _daily->TodaysLevelId();
    // Without a cover the level is asked for directly, made or not; if that gives null, nothing
    // starts.
    if (_daily->IsMade(id) || !_cover) {
        if (Core::IPlayableLevel* level = _daily->Level(id)) {
            manager->StartLevel(level);
        }
        return;
    }
    // Copied to a local so that the callback does not capture `this`, since the button may be gone
    // when it runs. The service itself must outlive the task.
    Core::IDailyLevels* daily = _daily;
    _cover->CoverThen([daily, id] { (void)MakeThenStart(daily, id); });
}

} // namespace UI::Menu
