/*
 * Derives an achievement's progress from the stars recorded in a season's levels. It subscribes to
 * each level's DataUpdated event and recomputes the whole sum on every update, so there is no
 * counter to save or to drift from the records.
 */
#include "achievements/FinishLevelsSeasonAchievement.hpp"

#include "platform/assets/LoadContext.hpp"
#include "progress/LevelData.hpp"
#include "progress/LevelsSeasonData.hpp"
#include "progress/saving/DataSaver.hpp"

namespace Achievements {

void FinishLevelsSeasonAchievement::LoadFields(const Engine::JsonFields& fields) {
    Core::AchievementBase::LoadFields(fields);
    fields.Read("_season", _season);
}

bool FinishLevelsSeasonAchievement::Initialize(const std::string&) {
    if (!_season) {
        throw Services::DataSaving::ArgumentNullError("Season is not set for achievement: " + Id());
    }
    return true;
}

float FinishLevelsSeasonAchievement::GetProgress() const {
    if (!_season) {
        return 0.0f;
    }
    const auto& levels = _season->Levels();
    // An empty season reports 0, which avoids dividing by zero and keeps it from counting as
    // finished.
    if (levels.empty()) {
        return 0.0f;
    }
    int stars = 0;
    for (Data::LevelData* level : levels) {
        stars += level->GetRecordedStars();
    }
    // Two levels holding 3 and 2 stars give 5 / 6, about 0.83.
    return static_cast<float>(stars) / static_cast<float>(3 * levels.size());
}

void FinishLevelsSeasonAchievement::SubscribeToEvents() {
    if (!_season) {
        return;
    }
    for (Data::LevelData* level : _season->Levels()) {
        level->DataUpdated.Subscribe(this, &FinishLevelsSeasonAchievement::LevelDataUpdated);
    }
}

void FinishLevelsSeasonAchievement::UnSubscribeFromEvents() {
    if (!_season) {
        return;
    }
    for (Data::LevelData* level : _season->Levels()) {
        level->DataUpdated.Unsubscribe(this, &FinishLevelsSeasonAchievement::LevelDataUpdated);
    }
}

void FinishLevelsSeasonAchievement::LevelDataUpdated() {
    // The IsDone check comes first, so updates after completion skip the sum.
    if (!IsDone() && GetProgress() >= 1.0f) {
        SetStage(Stage::_3);
    }
}

REGISTER_ASSET(FinishLevelsSeasonAchievement)

} // namespace Achievements
