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
    // An angle already in range comes back as it is (what the full wrap gives it too), cheaply.
    if (a > -PI && a <= PI) {
        return a;
    }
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

/// Advance for a caller that has the cosine and sine of `from`'s heading (`cosFrom`, `sinFrom`, as
/// std::cos and std::sin give them): the same pose, bit for bit, and the cosine and sine of the
/// heading reached in `cosTo` and `sinTo`, also as std::cos and std::sin would give them.
inline Pose AdvanceWith(const Pose& from, double cosFrom, double sinFrom, double curvature, double length,
                        double& cosTo, double& sinTo) {
    Pose to;
    if (std::abs(curvature) < 1e-9) {
        to.X = from.X + length * cosFrom;
        to.Y = from.Y + length * sinFrom;
        to.Theta = from.Theta;
        cosTo = cosFrom;
        sinTo = sinFrom;
        return to;
    }
    double turn = curvature * length;
    double r = 1.0 / curvature;
    double heading = from.Theta + turn;
    double sinHeading = std::sin(heading);
    double cosHeading = std::cos(heading);
    to.Theta = WrapAngle(heading);
    to.X = from.X + r * (sinHeading - sinFrom);
    to.Y = from.Y - r * (cosHeading - cosFrom);
    if (to.Theta == heading) {
        cosTo = cosHeading;
        sinTo = sinHeading;
    } else {
        cosTo = std::cos(to.Theta);
        sinTo = std::sin(to.Theta);
    }
    return to;
}

} // namespace Autopilot
