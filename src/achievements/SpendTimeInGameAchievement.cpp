/*
 * Adds up frame times until they reach an authored number of seconds, then marks the achievement
 * done. The sum is both the progress and the save text, so a restored achievement goes on from
 * where it stopped.
 */
#include "achievements/SpendTimeInGameAchievement.hpp"

#include "platform/engine/Time.hpp"
#include "progress/saving/ValueText.hpp"

#include <cmath>

namespace Achievements {

using Services::SerializedValueTypes::Culture;
using Services::SerializedValueTypes::ValueText;

void SpendTimeInGameAchievement::LoadFields(const Engine::JsonFields& fields) {
    Core::AchievementBase::LoadFields(fields);
    fields.Read("_secondsInGame", _secondsInGame);
    // Written as a negated comparison so that NaN, which compares false with everything, is
    // refused along with zero and negatives.
    if (!(_secondsInGame > 0.0f)) {
        fields.Fail("_secondsInGame", "a number of seconds above 0");
    }
}

bool SpendTimeInGameAchievement::Initialize(const std::string& data) {
    std::optional<float> parsed = ValueText::ParseFloat(data, Culture::Invariant());
    // A stored NaN or infinity would never let the achievement finish or show a sane bar.
    if (!parsed || !std::isfinite(*parsed)) {
        _currentTimeInGame = 0.0f;
        return false;
    }
    _currentTimeInGame = *parsed;
    return true;
}

float SpendTimeInGameAchievement::GetProgress() const {
    // Progress is capped at 1 when the last frame overshoots: 10.02 of 10 seconds gives 1, and 2.5
    // gives 0.25.
    return _secondsInGame <= _currentTimeInGame ? 1.0f : _currentTimeInGame / _secondsInGame;
}

std::string SpendTimeInGameAchievement::GetSaveData() const {
    return ValueText::FormatFloat(_currentTimeInGame, Culture::Invariant());
}

void SpendTimeInGameAchievement::OnUpdate() {
    _currentTimeInGame += Engine::Time::DeltaTime();
    if (_secondsInGame <= _currentTimeInGame) {
        SetStage(Stage::_3);
    }
}

REGISTER_ASSET(SpendTimeInGameAchievement)

} // namespace Achievements
