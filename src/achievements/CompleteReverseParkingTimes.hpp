#pragma once

#include "achievements/CountingAchievement.hpp"

namespace Achievements {

/// Counts every won level whose selected level is a reverse-parking one.
///
/// Authored fields: those of AchievementBase, "_timesToPark" (default 1).
class CompleteReverseParkingTimes final : public CountingAchievement {
    BUSBAY_ASSET(CompleteReverseParkingTimes)
public:
    void LoadFields(const Engine::JsonFields& fields) override { LoadCounting(fields, "_timesToPark"); }

protected:
    void SubscribeToEvents() override;
    void UnSubscribeFromEvents() override;

private:
    void GameplayOnPlayerWon();
};

} // namespace Achievements
