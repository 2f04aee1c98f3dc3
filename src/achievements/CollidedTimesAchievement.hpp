#pragma once

#include "achievements/CountingAchievement.hpp"

namespace Achievements {

/// Counts every collision the obstacles report.
///
/// Authored fields: those of AchievementBase, "_timesToCollide" (default 1).
class CollidedTimesAchievement final : public CountingAchievement {
    BUSBAY_ASSET(CollidedTimesAchievement)
public:
    void LoadFields(const Engine::JsonFields& fields) override { LoadCounting(fields, "_timesToCollide"); }

protected:
    void SubscribeToEvents() override;
    void UnSubscribeFromEvents() override;

private:
    void GameplayOnPlayerCollided();
};

} // namespace Achievements
