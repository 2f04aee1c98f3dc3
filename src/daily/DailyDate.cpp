/*
 * Converts calendar days to and from text, level ids and clock time. `FromLevelId` strips the
 * prefix and leaves the rest to `Parse`, which reads the same shape that `Text` writes.
 */
#include "daily/DailyDate.hpp"

#include <cstdio>

namespace Daily {
namespace {

// 2024 and 2000 are leap years, 2100 is not.
bool IsLeap(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// `month` must be 1 to 12, as it indexes the table; `Parse` tests it before calling.
int DaysIn(int year, int month) {
    constexpr int DAYS[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeap(year) ? 29 : DAYS[month - 1];
}

/// The digits of `text`, all of them, as a number; -1 when one is not a digit.
int Digits(std::string_view text) {
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') {
            return -1;
        }
        value = value * 10 + (c - '0');
    }
    return value;
}

} // namespace

std::optional<DailyDate> DailyDate::Parse(std::string_view text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') {
        return std::nullopt;
    }
    DailyDate date{Digits(text.substr(0, 4)), Digits(text.substr(5, 2)), Digits(text.substr(8, 2))};
    // A part with a non-digit arrives as -1 and falls below its lower bound, so "20a6-01-01" ends
    // here.
    if (date.Year < 2000 || date.Month < 1 || date.Month > 12 || date.Day < 1 ||
        date.Day > DaysIn(date.Year, date.Month)) {
        return std::nullopt;
    }
    return date;
}

std::optional<DailyDate> DailyDate::FromLevelId(std::string_view id) {
    std::string_view prefix = LEVEL_PREFIX;
    if (!id.starts_with(prefix)) {
        return std::nullopt;
    }
    return Parse(id.substr(prefix.size()));
}

DailyDate DailyDate::FromTime(std::chrono::system_clock::time_point moment) {
    // `floor` goes to the earlier day before 1970 too, where a plain cast would cut towards zero.
    const auto days = std::chrono::floor<std::chrono::days>(moment);
    const std::chrono::year_month_day ymd{days};
    return {static_cast<int>(ymd.year()), static_cast<int>(static_cast<unsigned>(ymd.month())),
            static_cast<int>(static_cast<unsigned>(ymd.day()))};
}

// 1970-01-02 gives 1, 1969-12-31 gives -1.
int64_t DailyDate::DayNumber() const {
    const std::chrono::year_month_day ymd{std::chrono::year(Year),
                                          std::chrono::month(static_cast<unsigned>(Month)),
                                          std::chrono::day(static_cast<unsigned>(Day))};
    return std::chrono::sys_days(ymd).time_since_epoch().count();
}

std::string DailyDate::Text() const {
    char text[16];
    // The zero padding keeps the ten characters that `Parse` demands.
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", Year, Month, Day);
    return text;
}

} // namespace Daily
