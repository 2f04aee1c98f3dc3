#pragma once

#include <cstdint>
#include <optional>

namespace Data {

/// A won run's time as the kept runs (the ghost, the replay) compare it: seconds to the nearest
/// whole millisecond, the way a replay's header writes it.
int64_t RunMilliseconds(double seconds);

/// Whether a win of `seconds` replaces the kept run of `keptSeconds` (nullopt: none is kept, or
/// the kept one can't be read): it does when it is faster to the millisecond. A time equal to
/// the kept one to the millisecond keeps the older run, so the ghost and the replay of a bus
/// always come from the same win.
bool BeatsKeptRun(double seconds, std::optional<double> keptSeconds);

} // namespace Data
