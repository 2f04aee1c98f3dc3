#pragma once

#include "achievements/core/AchievementBase.hpp"

#include <cstdint>

namespace Achievements {

/// What the three counting kinds share: a counter C that their events raise by one, a target T
/// ("_timesToCollide" or "_timesToPark", default 1, at least 1), done once C reaches T. The save
/// text is C in decimal, written and read in the device's culture.
class CountingAchievement : public Core::AchievementBase {
public:
    int32_t Count() const { return _count; }
    int32_t Target() const { return _target; }

protected:
    /// Reads the target from `targetField`.
    void LoadCounting(const Engine::JsonFields& fields, const char* targetField);

    bool Initialize(const std::string& data) override;
    void InitializeDefault() override { _count = 0; }
    float GetProgress() const override;
    std::string GetSaveData() const override;

    /// One counted event: ignored once done; the stage turns done when the target is reached.
    void Count1();

private:
    int32_t _count = 0;
    int32_t _target = 1;
};

} // namespace Achievements
