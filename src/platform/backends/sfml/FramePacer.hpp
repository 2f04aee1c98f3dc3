#pragma once

#include <chrono>
#include <optional>

namespace Engine::Sfml {

/// Keeps a window's frames to the display's refresh where vertical sync was asked for but is not
/// in effect. A driver that refuses vertical sync outright is paced from the first frame; one
/// that accepts it and shows frames much faster than the refresh anyway is noticed over a run of
/// frames, and paced from then on. Plain arithmetic on the times it is given: the window sleeps.
class FramePacer {
public:
    using Clock = std::chrono::steady_clock;

    /// Frames that arrive, on average over this many, faster than `MISSING_SHARE` of the refresh
    /// period mean the driver ignores vertical sync.
    static constexpr int CHECK_FRAMES = 60;
    static constexpr double MISSING_SHARE = 0.9;

    /// `refreshRate` in frames per second (below 1 counts as 1).
    explicit FramePacer(int refreshRate);

    /// The driver said vertical sync can't be had: pace from the next frame shown on.
    void VerticalSyncRefused();

    /// A frame was shown at `now`. The time to wait until before making the next one, or
    /// nothing when the refresh itself paces the frames (or it is not yet known that it
    /// doesn't). A frame that took longer than a refresh starts the count again from `now`
    /// rather than rushing to catch up.
    std::optional<Clock::time_point> Shown(Clock::time_point now);

    /// The pacer limits the frames itself.
    bool IsPacing() const { return _pacing; }

    /// One refresh, seconds.
    std::chrono::duration<double> Period() const { return _period; }

private:
    std::chrono::duration<double> _period;
    bool _pacing = false;
    /// Pacing, the deadline of the frame to come; none until the first frame is shown.
    std::optional<Clock::time_point> _nextDeadline;
    std::optional<Clock::time_point> _lastShown;
    double _checkedSeconds = 0.0;
    int _checkedFrames = 0;
};

} // namespace Engine::Sfml
