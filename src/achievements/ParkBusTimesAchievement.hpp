#pragma once

#include "achievements/CountingAchievement.hpp"

namespace Achievements {

/// Counts every won level.
///
/// Authored fields: those of AchievementBase, "_timesToPark" (default 1).
class ParkBusTimesAchievement final : public CountingAchievement {
    BUSBAY_ASSET(ParkBusTimesAchievement)
public:
    void LoadFields(const Engine::JsonFields& fields) override { LoadCounting(fields, "_timesToPark"); }

protected:
    void SubscribeToEvents() override;
    void UnSubscribeFromEvents() override;

private:
    void GameplayOnPlayerWon();
};

} // namespace Achievements
