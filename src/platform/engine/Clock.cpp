#include "platform/engine/Clock.hpp"

#include <ctime>

namespace Engine {

double SystemClock::MonotonicSeconds() const {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

std::chrono::system_clock::time_point SystemClock::UtcNow() const {
    return std::chrono::system_clock::now();
}

long SystemClock::LocalOffsetSeconds() const {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local.tm_gmtoff;
}

std::chrono::system_clock::time_point VirtualClock::UtcNow() const {
    using namespace std::chrono;
    // Rounded, not cut: 105 frames of 1/60 s add up to a hair under 1.75 s, and read as 1.75.
    auto since = round<system_clock::duration>(duration<double>(_seconds));
    return system_clock::time_point(seconds(_epoch)) + since;
}

} // namespace Engine
