/*
 * Holds the counting, saving and completion shared by achievements that count events. Derived
 * classes load their target through LoadCounting and call Count1 from their event handlers.
 */
#include "achievements/CountingAchievement.hpp"

#include "core/Watching.hpp"
#include "progress/saving/ValueText.hpp"

#include <limits>

namespace Achievements {

using Services::SerializedValueTypes::Culture;
using Services::SerializedValueTypes::ValueText;

void CountingAchievement::LoadCounting(const Engine::JsonFields& fields, const char* targetField) {
    Core::AchievementBase::LoadFields(fields);
    fields.Read(targetField, _target);
    if (_target < 1) {
        fields.Fail(targetField, "a target of at least 1");
    }
}

bool CountingAchievement::Initialize(const std::string& data) {
    std::optional<int32_t> parsed = ValueText::ParseInt(data, Culture::Current());
    // Text that does not parse leaves the count at 0, and the false result tells Init that the
    // save was unusable.
    _count = parsed.value_or(0);
    return parsed.has_value();
}

float CountingAchievement::GetProgress() const {
    return static_cast<float>(_count) / static_cast<float>(_target);
}

std::string CountingAchievement::GetSaveData() const {
    return ValueText::FormatInt(_count, Culture::Current());
}

void CountingAchievement::Count1() {
    // What happens in a watched replay (its parks, its collisions) is not the player's.
    if (IsDone() || !::Core::Watching::RecordsCount()) {
        return;
    }
    // The count stops at the largest int32_t, since a signed overflow would be undefined
    // behaviour.
    if (_count < std::numeric_limits<int32_t>::max()) {
        ++_count;
    }
    if (_count >= _target) {
        SetStage(Stage::_3);
    }
}

} // namespace Achievements
