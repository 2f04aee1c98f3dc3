#pragma once

#include <chrono>
#include <cstdint>

namespace Engine {

/// The frame's times, read by the game through `Time`. Seconds throughout.
struct TimeState {
    /// Scaled time of this frame (0 while the time scale is 0).
    double DeltaTime = 0.0;
    double UnscaledDeltaTime = 0.0;
    double TimeScale = 1.0;
    /// Scaled time since the run started.
    double ScaledTime = 0.0;
    /// Real time since the run started, from the run's clock.
    double RealTime = 0.0;
    /// The fixed physics step, in scaled seconds.
    double FixedDeltaTime = 0.02;
    uint64_t FrameCount = 0;
};

/// The current world's times. Main thread only.
class Time {
public:
    static float DeltaTime();
    static float UnscaledDeltaTime();
    static float TimeScale();
    /// 0 stops physics, scaled frame time and every wait on scaled time. Negative is refused.
    static void SetTimeScale(float scale);
    /// Scaled seconds since start.
    static double ScaledTime();
    static double RealtimeSinceStartup();
    static float FixedDeltaTime();
    static uint64_t FrameCount();
    /// Wall clock, local time and UTC, from the run's clock.
    static std::chrono::system_clock::time_point UtcNow();
    static std::chrono::system_clock::time_point LocalNow();
};

} // namespace Engine
