#include "ui/gameplay/PlayTimeFormat.hpp"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>

namespace UI::Gameplay {

int32_t PlayTimeShownSeconds(double seconds) {
    // nearbyint rounds halves to even under the default rounding mode.
    double rounded = std::nearbyint(seconds);
    // A time that doesn't fit a 32-bit count (or isn't a number) reads as the nearest one that does.
    int32_t s = 0;
    if (rounded >= static_cast<double>(std::numeric_limits<int32_t>::max())) {
        s = std::numeric_limits<int32_t>::max();
    } else if (rounded <= static_cast<double>(std::numeric_limits<int32_t>::min())) {
        s = std::numeric_limits<int32_t>::min();
    } else if (!std::isnan(rounded)) {
        s = static_cast<int32_t>(rounded);
    }
    return s;
}

std::string FormatPlayTimeSeconds(int32_t s) {
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d", s / 60, s % 60);
    return text;
}

std::string FormatPlayTime(double seconds) {
    return FormatPlayTimeSeconds(PlayTimeShownSeconds(seconds));
}

} // namespace UI::Gameplay
