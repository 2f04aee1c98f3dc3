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
    auto since = duration_cast<system_clock::duration>(duration<double>(_seconds));
    return system_clock::time_point(seconds(_epoch)) + since;
}

} // namespace Engine
