#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Daily {

/// A day of the calendar (the Gregorian one, counted in UTC): the seed of that day's lot and
/// the name it goes by, `daily-YYYY-MM-DD` as a level id, `Daily-YYYY-MM-DD` as a scene.
struct DailyDate {
    int Year = 2026;
    int Month = 1;
    int Day = 1;

    /// `YYYY-MM-DD` with a four-digit year from 2000 to 9999 and a day that the month has
    /// (2026-02-30 is none); nothing for anything else.
    static std::optional<DailyDate> Parse(std::string_view text);
    /// The id's date for `daily-YYYY-MM-DD`; nothing for any other id.
    static std::optional<DailyDate> FromLevelId(std::string_view id);
    /// The UTC date of a moment.
    static DailyDate FromTime(std::chrono::system_clock::time_point moment);

    /// Days since 1970-01-01.
    int64_t DayNumber() const;
    /// `YYYY-MM-DD`.
    std::string Text() const;
    std::string LevelId() const { return LEVEL_PREFIX + Text(); }
    std::string SceneName() const { return "Daily-" + Text(); }

    bool operator==(const DailyDate&) const = default;

    static constexpr const char* LEVEL_PREFIX = "daily-";
};

} // namespace Daily
