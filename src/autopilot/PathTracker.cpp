#include "autopilot/PathTracker.hpp"

#include <algorithm>
#include <cmath>

namespace Autopilot {
namespace {

/// Standing still, for the tracker, m/s.
constexpr double AT_REST = 0.05;
/// Lets go of the pedals this far (metres) before a stop: the hold brake does the rest.
constexpr double STOP_DISTANCE = 0.3;
/// Steering dead band (degrees): closer than this to the wanted angle, neither key is held.
constexpr double STEER_BAND = 0.6;
/// At rest before a stretch, the wheels are turned to within this (degrees) before driving.
constexpr double STEER_READY = 3.0;
/// How far ahead the steering aims: a base and a share of the speed (metres, seconds).
constexpr double LOOKAHEAD = 1.8;
constexpr double LOOKAHEAD_PER_SPEED = 0.4;
/// How far along the path the nearest point is searched for from the last one, points.
constexpr size_t SEARCH_BACK = 10;
constexpr size_t SEARCH_AHEAD = 60;

double RadToDeg(double r) {
    return r * 180.0 / PI;
}

/// The pose `behind` metres back along its own heading.
Pose Behind(const Pose& p, double behind) {
    return {p.X - behind * std::cos(p.Theta), p.Y - behind * std::sin(p.Theta), p.Theta};
}

} // namespace

PathTracker::PathTracker(std::vector<PathPoint> path, const TrackerTuning& tuning)
    : _path(std::move(path))
    , _tuning(tuning) {
    for (size_t i = 0; i < _path.size(); ++i) {
        if (i == 0 || _path[i].Direction != _path[i - 1].Direction) {
            _stretches.push_back({i, i + 1, _path[i].Direction});
        } else {
            _stretches.back().End = i + 1;
        }
    }
    _finished = _path.empty();
}

Pose PathTracker::Reference(const Pose& rearAxle, int direction) const {
    return direction < 0 && _tuning.ReversePivot != 0.0 ? Behind(rearAxle, _tuning.ReversePivot) : rearAxle;
}

double PathTracker::SteerTarget(const BusState& bus, const Stretch& stretch) const {
    double lookahead = LOOKAHEAD + LOOKAHEAD_PER_SPEED * std::abs(bus.Speed);
    size_t ahead = _near + static_cast<size_t>(lookahead / PATH_STEP);
    const Pose last = Reference(_path[stretch.End - 1].At, stretch.Direction);
    double tx = 0.0, ty = 0.0;
    if (ahead < stretch.End) {
        Pose aim = Reference(_path[ahead].At, stretch.Direction);
        tx = aim.X;
        ty = aim.Y;
    } else {
        // Past the stretch's end: aim along its last heading, so the bus arrives straight.
        double beyond = static_cast<double>(ahead - (stretch.End - 1)) * PATH_STEP;
        tx = last.X + stretch.Direction * beyond * std::cos(last.Theta);
        ty = last.Y + stretch.Direction * beyond * std::sin(last.Theta);
    }
    Pose at = Reference(bus.At, stretch.Direction);
    double dx = tx - at.X;
    double dy = ty - at.Y;
    double c = std::cos(at.Theta), s = std::sin(at.Theta);
    double along = c * dx + s * dy;
    double across = -s * dx + c * dy;
    double distance = std::max(std::hypot(along, across), 0.5);
    // Pure pursuit: the arc tangent to the bus's heading at the point it turns about (the rear
    // axle, or the pivot behind it in reverse) through the aim point. It is the same arc
    // whichever way the bus drives along it.
    double curvature = 2.0 * across / (distance * distance);
    double turn = stretch.Direction < 0 ? _tuning.ReverseTurn : 1.0;
    double wheels = RadToDeg(std::atan(curvature * _tuning.Wheelbase / turn));
    // A positive curvature turns left; the game's wheel angle is positive to the right.
    return std::clamp(-wheels, -_tuning.MaxSteerDegrees, _tuning.MaxSteerDegrees);
}

DriveKeys PathTracker::Step(const BusState& bus) {
    DriveKeys keys;
    if (_finished || _offPath) {
        // Let the hold brake stop the bus; brake on a pedal while faster than it holds.
        if (std::abs(bus.Speed) > _tuning.HoldSpeed) {
            (bus.Speed > 0.0 ? keys.Brake : keys.Throttle) = true;
        }
        return keys;
    }
    const Stretch& stretch = _stretches[_stretch];
    // Where the bus turns about, and the path at that point.
    const Pose at = Reference(bus.At, stretch.Direction);
    // The nearest point of this stretch, near the last one.
    size_t from = std::max(stretch.Begin, _near > SEARCH_BACK ? _near - SEARCH_BACK : 0);
    size_t to = std::min(stretch.End, std::max(_near, stretch.Begin) + SEARCH_AHEAD);
    double bestDistance = 1e18;
    for (size_t i = from; i < to; ++i) {
        Pose p = Reference(_path[i].At, stretch.Direction);
        double d = std::hypot(p.X - at.X, p.Y - at.Y);
        if (d < bestDistance) {
            bestDistance = d;
            _near = i;
        }
    }
    const Pose near = Reference(_path[_near].At, stretch.Direction);
    double motionX = stretch.Direction * std::cos(near.Theta);
    double motionY = stretch.Direction * std::sin(near.Theta);
    double offX = at.X - near.X, offY = at.Y - near.Y;
    double past = offX * motionX + offY * motionY;
    double crossTrack = std::abs(offX * motionY - offY * motionX);
    double headingError = std::abs(WrapAngle(bus.At.Theta - near.Theta));
    if (crossTrack > _tuning.MaxCrossTrack || headingError > _tuning.MaxHeadingError) {
        _offPath = true;
        return Step(bus);
    }
    double remaining = static_cast<double>(stretch.End - 1 - _near) * PATH_STEP - past;

    double along = bus.Speed * stretch.Direction;
    if (remaining < STOP_DISTANCE) {
        if (std::abs(bus.Speed) < AT_REST) {
            _moving = false;
            if (_stretch + 1 >= _stretches.size()) {
                _finished = true;
            } else {
                ++_stretch;
                _near = _stretches[_stretch].Begin;
            }
        } else if (std::abs(bus.Speed) > _tuning.HoldSpeed) {
            (bus.Speed > 0.0 ? keys.Brake : keys.Throttle) = true;
        }
        return keys;
    }

    double wheels = SteerTarget(bus, stretch);
    double error = wheels - bus.SteerDegrees;
    keys.Right = error > STEER_BAND;
    keys.Left = error < -STEER_BAND;
    if (!_moving && std::abs(bus.Speed) < AT_REST && std::abs(error) > STEER_READY) {
        // Turn the wheels at rest first.
        return keys;
    }
    _moving = true;

    double cruise = stretch.Direction > 0 ? _tuning.ForwardSpeed : _tuning.BackwardSpeed;
    double floor = _tuning.HoldSpeed + 0.3;
    double wanted = std::clamp(std::sqrt(2.0 * _tuning.Deceleration * (remaining - STOP_DISTANCE)), floor,
                               std::max(cruise, floor));
    if (along < -AT_REST) {
        // Rolling the wrong way: stop first, braking against the motion.
        if (std::abs(bus.Speed) > _tuning.HoldSpeed) {
            (bus.Speed > 0.0 ? keys.Brake : keys.Throttle) = true;
        }
        return keys;
    }
    bool drive = along < wanted - 0.15;
    bool brake = along > wanted + 0.4 && along > _tuning.HoldSpeed;
    if (stretch.Direction > 0) {
        keys.Throttle = drive;
        keys.Brake = brake;
    } else {
        keys.Brake = drive;
        keys.Throttle = brake;
    }
    return keys;
}

} // namespace Autopilot
