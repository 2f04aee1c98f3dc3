/*
 * Averages frame times in runs until vertical sync proves missing or is refused, then hands out
 * deadlines; once on, pacing stays on.
 */
#include "platform/backends/sfml/FramePacer.hpp"

#include <algorithm>

namespace Engine::Sfml {

FramePacer::FramePacer(int refreshRate)
    : _period(1.0 / std::max(1, refreshRate)) {}

void FramePacer::VerticalSyncRefused() {
    if (!_pacing) {
        _pacing = true;
        _nextDeadline.reset();
    }
}

std::optional<FramePacer::Clock::time_point> FramePacer::Shown(Clock::time_point now) {
    auto period = std::chrono::duration_cast<Clock::duration>(_period);
    if (!_pacing) {
        if (_lastShown) {
            _checkedSeconds += std::chrono::duration<double>(now - *_lastShown).count();
            ++_checkedFrames;
        }
        _lastShown = now;
        if (_checkedFrames < CHECK_FRAMES) {
            return std::nullopt;
        }
        double mean = _checkedSeconds / _checkedFrames;
        _checkedSeconds = 0.0;
        _checkedFrames = 0;
        // At 60 Hz the limit is 15 ms: a mean of 16 starts a new run, a mean of 10 turns pacing
        // on.
        if (mean >= _period.count() * MISSING_SHARE) {
            return std::nullopt;
        }
        _pacing = true;
    }
    // Stepping from the old deadline keeps small delays from adding up: with a 10 ms period and
    // deadline 100, a frame at 104 gives 110, one at 112 gives 122.
    if (!_nextDeadline || *_nextDeadline + period <= now) {
        _nextDeadline = now + period;
    } else {
        *_nextDeadline += period;
    }
    return _nextDeadline;
}

} // namespace Engine::Sfml
