/*
 * Compares times as rounded milliseconds: 12.3401 s does not beat a kept 12.3404 s, both being
 * 12340.
 */
#include "progress/RunTime.hpp"

#include <cmath>

namespace Data {

int64_t RunMilliseconds(double seconds) {
    return std::llround(seconds * 1000.0);
}

bool BeatsKeptRun(double seconds, std::optional<double> keptSeconds) {
    return !keptSeconds || RunMilliseconds(seconds) < RunMilliseconds(*keptSeconds);
}

} // namespace Data
