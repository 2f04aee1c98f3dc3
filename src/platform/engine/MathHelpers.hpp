#pragma once

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Engine {

/// π as a double, and as a float for the drawing and physics code.
constexpr double PI = std::numbers::pi;
constexpr float PI_F = std::numbers::pi_v<float>;

/// `value` held to 0 .. 1; NaN reads as 0 (a share, a volume, an alpha that came out undefined).
inline float Clamp01(float value) {
    return std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, 1.0f);
}

/// The same angle in degrees in (−180, 180]. Exact: the result is `degrees` less a whole
/// number of turns, with no rounding.
template <class T>
T WrapDegrees(T degrees) {
    T d = std::fmod(degrees, T(360));
    if (d <= T(-180)) {
        d += T(360);
    } else if (d > T(180)) {
        d -= T(360);
    }
    return d;
}

/// The same angle in radians in (−π, π].
inline double WrapRadians(double radians) {
    double a = std::fmod(radians, 2.0 * PI);
    if (a <= -PI) {
        a += 2.0 * PI;
    } else if (a > PI) {
        a -= 2.0 * PI;
    }
    return a;
}

/// The share of the remaining gap that exponential smoothing closes in `dt` seconds, for a
/// smoothing time of `smoothTime` seconds: exact for any frame rate (two half frames close as
/// much as one whole) and never past the target; 1 (all of it) for a smoothing time of 0 or less.
template <class T>
T SmoothingShare(T dt, T smoothTime) {
    return smoothTime <= T(0) ? T(1) : T(1) - std::exp(-dt / smoothTime);
}

} // namespace Engine
