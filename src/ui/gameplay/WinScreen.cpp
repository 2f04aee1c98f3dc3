/*
 * Fills in the win display from two injected variables and the selected level, and passes the
 * restart and next-level presses to the game manager. `RememberRecords` has to run before the
 * win's records are stored and `OnShowStart` after, because the new-best verdict comes from
 * comparing the two states.
 */
#include "ui/gameplay/WinScreen.hpp"

#include "core/FloatVariable.hpp"
#include "core/GameManager.hpp"
#include "core/IntVariable.hpp"
#include "core/VariableInstallId.hpp"
#include "platform/assets/ComponentRegistry.hpp"
#include "platform/assets/LoadContext.hpp"
#include "platform/di/DiContainer.hpp"
#include "platform/engine/GameObject.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/Text.hpp"
#include "progress/LevelData.hpp"
#include "ui/gameplay/PlayTimeFormat.hpp"

namespace UI::Gameplay {

using Variables::VariableInstallId;

void WinScreen::LoadFields(const Engine::JsonFields& fields) {
    FinishScreenBase::LoadFields(fields);
    fields.Read("_restartBtn", _restartBtn);
    fields.Read("_nextLvlBtn", _nextLvlBtn);
    fields.Read("_stars", _stars);
    fields.Read("_timeText", _timeText);
    fields.Read("_newBestText", _newBestText);
}

void WinScreen::Inject(const Engine::DiContainer& container) {
    // Either variable may be null: `OnShowStart` then leaves the time text untouched or counts 0
    // stars.
    _levelStarsAmount = container.TryResolve<Variables::IntVariable>(VariableInstallId::LevelStarsAmount);
    _levelPlayTime = container.TryResolve<Variables::FloatVariable>(VariableInstallId::LevelPlayTime);
}

void WinScreen::Awake() {
    FinishScreenBase::Awake();
    _buttons.Add(_restartBtn, [this] { RestartPress(); });
    _buttons.Add(_nextLvlBtn, [this] { NextLvlPress(); });
}

void WinScreen::RestartPress() {
    if (!TakesPlayerSwitch("restart")) {
        return;
    }
    if (Core::GameManager* manager = Core::GameManager::Instance()) {
        manager->RestartCurrentLevel();
    }
}

void WinScreen::NextLvlPress() {
    if (!TakesPlayerSwitch("next level")) {
        return;
    }
    if (Core::GameManager* manager = Core::GameManager::Instance()) {
        manager->StartNextLevel();
    }
}

void WinScreen::RememberRecords() {
    Data::LevelData* level = Core::GameManager::SelectedLevel();
    // Kept only to compare addresses, so a win on another level than the one noted is never a new
    // best.
    _rememberedLevel = level;
    _starsBefore = level ? level->GetRecordedStars() : 0;
    // With no level selected the snapshot falls back to 0 stars and a best time of -1.
    _bestTimeBefore = level ? level->GetBestTime() : -1;
}

void WinScreen::OnShowStart() {
    if (Engine::Text* text = _timeText.Get(); text && _levelPlayTime) {
        text->SetText(FormatPlayTime(static_cast<double>(_levelPlayTime->Value())));
    }
    int stars = _levelStarsAmount ? _levelStarsAmount->Value() : 0;
    for (size_t i = 0; i < _stars.size(); ++i) {
        if (Engine::Image* star = _stars[i].Get()) {
            // Star images light up from the first: with 2 stars, indexes 0 and 1 are enabled and
            // index 2 is disabled.
            star->SetEnabled(static_cast<int>(i) < stars);
        }
    }
    Data::LevelData* level = Core::GameManager::SelectedLevel();
    if (Engine::Button* next = _nextLvlBtn.Get()) {
        next->GetGameObject().SetActive(level && level->GetNextLevel());
    }
    // Records written by this win differ from those the level started with.
    _isNewBest = level && level == _rememberedLevel &&
                 (level->GetRecordedStars() > _starsBefore || level->GetBestTime() != _bestTimeBefore);
    // With 2 stars noted and 3 now stored the banner shows; with stars and best time both
    // unchanged it is hidden, which also clears it after an earlier show.
    if (Engine::GameObject* banner = _newBestText.Get()) {
        banner->SetActive(_isNewBest);
    }
}

REGISTER_COMPONENT(WinScreen)

} // namespace UI::Gameplay
