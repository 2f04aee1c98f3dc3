#pragma once

#include "achievements/core/AchievementBase.hpp"

namespace Data {
class LevelsSeasonData;
} // namespace Data

namespace Achievements {

/// Done once every level of a season holds three stars. Keeps no progress of its own: the
/// progress is the stars recorded over the season's levels, out of three per level, and
/// completion is decided when one of those levels' records is written.
///
/// Authored fields: those of AchievementBase, "_season" (the id of a season; leaving it out
/// makes the achievement's restore fail at start-up with "Season is not set for achievement: ").
class FinishLevelsSeasonAchievement final : public Core::AchievementBase {
    BUSBAY_ASSET(FinishLevelsSeasonAchievement)
public:
    void LoadFields(const Engine::JsonFields& fields) override;

    Data::LevelsSeasonData* Season() const { return _season; }

protected:
    /// Throws ArgumentNullError when no season is set; the save text is not used.
    bool Initialize(const std::string& data) override;
    void InitializeDefault() override {}
    float GetProgress() const override;
    std::string GetSaveData() const override { return {}; }
    void SubscribeToEvents() override;
    void UnSubscribeFromEvents() override;

private:
    void LevelDataUpdated();

    Data::LevelsSeasonData* _season = nullptr;
};

} // namespace Achievements
