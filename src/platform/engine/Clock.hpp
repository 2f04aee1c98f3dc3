#pragma once

#include <chrono>

namespace Engine {

/// The one clock source of a run: frame time, real-time waits, task delays and the wall clock
/// all read it, so a headless run with a virtual clock is exactly repeatable.
class IClock {
public:
    virtual ~IClock() = default;
    /// Seconds on a monotonic scale since an arbitrary start; never goes back.
    virtual double MonotonicSeconds() const = 0;
    /// The wall clock in UTC.
    virtual std::chrono::system_clock::time_point UtcNow() const = 0;
    /// Offset of local time from UTC at `UtcNow()`, in seconds.
    virtual long LocalOffsetSeconds() const = 0;
};

/// The machine's clocks (desktop runs).
class SystemClock final : public IClock {
public:
    double MonotonicSeconds() const override;
    std::chrono::system_clock::time_point UtcNow() const override;
    long LocalOffsetSeconds() const override;
};

/// A clock that moves only when told to (headless runs and tests). Its wall clock starts at a
/// fixed moment and advances with it.
class VirtualClock final : public IClock {
public:
    /// Default start of the wall clock: 2026-01-01 00:00:00 UTC.
    static constexpr long long DEFAULT_EPOCH_SECONDS = 1767225600;

    explicit VirtualClock(long long utcEpochSeconds = DEFAULT_EPOCH_SECONDS, long localOffsetSeconds = 0)
        : _epoch(utcEpochSeconds)
        , _localOffset(localOffsetSeconds) {}

    void Advance(double seconds) { _seconds += seconds; }
    double MonotonicSeconds() const override { return _seconds; }
    std::chrono::system_clock::time_point UtcNow() const override;
    long LocalOffsetSeconds() const override { return _localOffset; }

private:
    double _seconds = 0.0;
    long long _epoch;
    long _localOffset;
};

} // namespace Engine
