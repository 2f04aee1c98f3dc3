#pragma once

#include "autopilot/Planner.hpp"

#include <vector>

namespace Autopilot {

/// The four driving keys for one frame: throttle (W), brake and reverse (S), steering left (A)
/// and right (D) — exactly what a player on the keyboard can press.
struct DriveKeys {
    bool Throttle = false;
    bool Brake = false;
    bool Left = false;
    bool Right = false;

    bool operator==(const DriveKeys&) const = default;
};

/// The bus as the tracker sees it each frame.
struct BusState {
    /// Middle of the rear axle.
    Pose At;
    /// Signed speed along the bus's heading, m/s (negative backwards).
    double Speed = 0.0;
    /// The front wheels' angle, degrees, positive to the right (the game's sign).
    double SteerDegrees = 0.0;
    /// A bus in two sections: the hinge angle, radians, the front's heading less the rear's
    /// (positive while the front has turned left of the rear). 0 for a rigid bus.
    double Hinge = 0.0;
};

/// What the tracker must know of the bus's driving.
struct TrackerTuning {
    double Wheelbase = 5.9;
    double MaxSteerDegrees = 30.0;
    /// In reverse the bus turns with this share of what its wheelbase gives at a wheel angle (an
    /// articulated bus's rear tyres push back against the turn), so the wheels are turned further.
    double ReverseTurn = 1.0;
    /// In reverse the bus turns about a point this far behind its rear axle (metres; the rear
    /// axle's own tyres are pushed sideways), so the tracker steers that point along the path.
    double ReversePivot = 0.0;
    /// Below this speed with neither pedal held the bus's own brake holds it (m/s); the tracker
    /// never cruises slower, and lets go of both pedals to stop.
    double HoldSpeed = 1.0;
    double ForwardSpeed = 3.0;
    double BackwardSpeed = 2.0;
    /// Deceleration planned for slowing down towards a stop, m/s².
    double Deceleration = 1.2;
    /// Off the path by more than this (metres, or radians of heading), the tracker gives up the
    /// path so the bus can be planned for again from where it stands.
    double MaxCrossTrack = 0.9;
    double MaxHeadingError = 0.3;
};

/// Follows a planned path with the keyboard's keys: pure pursuit on the rear axle for the
/// steering (the wheels turned to the angle by tapping A and D), and a speed profile that
/// slows down for every change of direction and for the end, where it stops the bus. At a cusp
/// it waits at rest with the wheels turned for the next stretch before driving on. Step once a
/// frame.
class PathTracker {
public:
    PathTracker() = default;
    PathTracker(std::vector<PathPoint> path, const TrackerTuning& tuning);

    DriveKeys Step(const BusState& bus);

    /// The bus stood at the end of the path.
    bool Finished() const { return _finished; }
    /// The bus is too far from the path to follow it.
    bool OffPath() const { return _offPath; }
    const std::vector<PathPoint>& Path() const { return _path; }
    /// Index of the path point nearest the bus, as of the last step.
    size_t Nearest() const { return _near; }

private:
    struct Stretch {
        size_t Begin = 0;
        size_t End = 0;
        int Direction = 1;
    };

    double SteerTarget(const BusState& bus, const Stretch& stretch) const;
    /// The point the bus turns about for a rear-axle pose, driving in `direction`.
    Pose Reference(const Pose& rearAxle, int direction) const;

    std::vector<PathPoint> _path;
    std::vector<Stretch> _stretches;
    TrackerTuning _tuning;
    size_t _stretch = 0;
    size_t _near = 0;
    /// A tracker without a path has nothing left to follow.
    bool _finished = true;
    bool _offPath = false;
    bool _moving = false;
};

} // namespace Autopilot
