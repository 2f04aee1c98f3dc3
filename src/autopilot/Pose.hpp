#pragma once

#include "platform/engine/MathHelpers.hpp"

#include <cmath>

namespace Autopilot {

/// A pose on the ground plane as the planner sees it: `X` is world x, `Y` is world z, and
/// `Theta` is the heading in radians measured from +x towards +z (so a positive curvature turns
/// left, as seen from above with +z up the screen). A bus pose is the middle of its rear axle.
struct Pose {
    double X = 0.0;
    double Y = 0.0;
    double Theta = 0.0;
};

using Engine::PI;

/// The angle in (−π, π].
inline double WrapAngle(double a) {
    return Engine::WrapRadians(a);
}

/// The heading of a world yaw (radians; +π/2 turns +z towards +x) and back.
inline double HeadingOfYaw(double yaw) {
    return WrapAngle(PI / 2.0 - yaw);
}
inline double YawOfHeading(double theta) {
    return WrapAngle(PI / 2.0 - theta);
}

/// The pose reached after moving `length` metres (negative: backwards) from `from` on a circle of
/// signed curvature `curvature` (1/m, positive to the left; 0 for a straight line).
inline Pose Advance(const Pose& from, double curvature, double length) {
    Pose to;
    double c = std::cos(from.Theta);
    double s = std::sin(from.Theta);
    if (std::abs(curvature) < 1e-9) {
        to.X = from.X + length * c;
        to.Y = from.Y + length * s;
        to.Theta = from.Theta;
        return to;
    }
    double turn = curvature * length;
    double r = 1.0 / curvature;
    to.Theta = WrapAngle(from.Theta + turn);
    to.X = from.X + r * (std::sin(from.Theta + turn) - s);
    to.Y = from.Y - r * (std::cos(from.Theta + turn) - c);
    return to;
}

} // namespace Autopilot
