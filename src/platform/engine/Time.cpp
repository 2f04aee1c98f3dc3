/*
 * Answers questions about time from the current world's TimeState, narrowing several of its
 * doubles to float on the way out. The time scale is the one value written here. Calendar time
 * comes from the world's clock instead, and each call throws std::logic_error while no world is
 * current.
 */
#include "platform/engine/Time.hpp"

#include "platform/engine/World.hpp"

#include <stdexcept>

namespace Engine {
namespace {
const TimeState& State() {
    return World::Current().GetTime();
}
} // namespace

float Time::DeltaTime() {
    return static_cast<float>(State().DeltaTime);
}
float Time::UnscaledDeltaTime() {
    return static_cast<float>(State().UnscaledDeltaTime);
}
float Time::TimeScale() {
    return static_cast<float>(State().TimeScale);
}

void Time::SetTimeScale(float scale) {
    // The negated comparison refuses NaN as well, which a plain scale < 0 test would let through.
    if (!(scale >= 0.0f)) {
        throw std::invalid_argument("Time scale must be 0 or more");
    }
    World::Current().GetTime().TimeScale = scale;
}

double Time::ScaledTime() {
    return State().ScaledTime;
}
double Time::RealtimeSinceStartup() {
    return State().RealTime;
}
float Time::FixedDeltaTime() {
    return static_cast<float>(State().FixedDeltaTime);
}
uint64_t Time::FrameCount() {
    return State().FrameCount;
}
std::chrono::system_clock::time_point Time::UtcNow() {
    return World::Current().Clock().UtcNow();
}
std::chrono::system_clock::time_point Time::LocalNow() {
    const IClock& clock = World::Current().Clock();
    return clock.UtcNow() + std::chrono::seconds(clock.LocalOffsetSeconds());
}

} // namespace Engine
