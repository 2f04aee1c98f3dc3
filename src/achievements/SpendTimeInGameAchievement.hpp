#pragma once

#include "achievements/core/AchievementBase.hpp"

namespace Achievements {

/// Done after a number of seconds of play, counted per frame in scaled time (a paused game
/// does not count) while the application has focus. The save text is the seconds counted,
/// written and read in the invariant culture (12.5 is "12.5" on every device).
///
/// Authored fields: those of AchievementBase, "_secondsInGame" (default 1, above 0).
class SpendTimeInGameAchievement final : public Core::AchievementBase {
    BUSBAY_ASSET(SpendTimeInGameAchievement)
public:
    void LoadFields(const Engine::JsonFields& fields) override;

    float SecondsCounted() const { return _currentTimeInGame; }

protected:
    bool Initialize(const std::string& data) override;
    void InitializeDefault() override { _currentTimeInGame = 0.0f; }
    float GetProgress() const override;
    std::string GetSaveData() const override;
    void OnUpdate() override;

private:
    float _secondsInGame = 1.0f;
    float _currentTimeInGame = 0.0f;
};

} // namespace Achievements
