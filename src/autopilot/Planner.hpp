#pragma once

#include "autopilot/CollisionMap.hpp"
#include "autopilot/Pose.hpp"

#include <optional>
#include <vector>

namespace Autopilot {

/// The rear section of an articulated bus, hinged `HingeBehind` metres behind the front's rear
/// axle; its own axle is `AxleBehind` metres behind the hinge, and `Outline` is its outline about
/// that axle. Going forward it follows as a trailer does (no sideways slip at its axle); in
/// reverse the bus's hinge servo pulls it straight, the hinge angle shrinking by the share
/// `ReverseStraightening` per metre driven.
struct TrailerShape {
    double HingeBehind = 3.1;
    double AxleBehind = 4.8;
    Footprint Outline{-2.1, 4.5, 1.275};
    /// Radians either way.
    double MaxHinge = 0.87;
    double ReverseStraightening = 1.0;

    /// The hinge angle after `length` metres (negative: backwards) at `curvature` from `hinge`.
    double Advance(double hinge, double curvature, double length) const;
    /// The rear section's axle pose for the front's rear-axle pose `front` at `hinge`.
    Pose RearAxle(const Pose& front, double hinge) const;
};

/// What the bus is, for planning: its outline about the rear axle, the distance from the rear
/// axle to the point the bay checks (its front), the tightest turn it may be planned with, and,
/// for an articulated bus, its rear section.
struct BusShape {
    Footprint Outline;
    double FrontPoint = 8.6;
    /// 1/m: the wheelbase's curvature at the steering lock the planner may use.
    double MaxCurvature = 1.0 / 12.0;
    /// In reverse the bus turns with this share of that curvature at the same lock (an
    /// articulated bus's rear tyres push back against the turn); 1 for a rigid bus.
    double ReverseTurn = 1.0;

    /// The tightest curvature the bus may be planned with going forward (+1) or backward (−1).
    double CurvatureLimit(int direction) const {
        return direction < 0 ? MaxCurvature * ReverseTurn : MaxCurvature;
    }
    std::optional<TrailerShape> Trailer;
};

/// Where the bus must end: its front point inside a rectangle (centre, the rectangle's heading
/// along its depth, half sizes along its width and depth) and its heading within `Tolerance`
/// radians of `Heading`.
struct ParkingGoal {
    double ZoneX = 0.0;
    double ZoneY = 0.0;
    double ZoneTheta = 0.0;
    double HalfWidth = 1.5;
    double HalfDepth = 1.5;
    double Heading = 0.0;
    double Tolerance = 0.7;

    /// Whether a rear-axle pose of a bus with the front point `frontPoint` metres ahead meets the
    /// goal, after shrinking the zone by `margin` metres and the tolerance by `angleMargin`.
    bool IsMet(const Pose& pose, double frontPoint, double margin = 0.0, double angleMargin = 0.0) const;
    /// Whether the rear section of a bus in two sections, at the front's pose `pose` and hinge
    /// angle `hinge`, points the bay's way well within the tolerance (the bay checks every section).
    bool RearIsLinedUp(const Pose& pose, double hinge) const;
    /// The rear-axle pose whose front point is the zone's centre, heading exactly the bay's way.
    Pose Target(double frontPoint) const;
};

/// One point of a planned path, every `PATH_STEP` metres: the pose, the way the bus moves to
/// reach it (+1 forward, −1 backward) and the curvature it drives there (1/m, + to the left).
struct PathPoint {
    Pose At;
    int Direction = 1;
    double Curvature = 0.0;
    /// The hinge angle the bus should have there (0 for a rigid bus).
    double Hinge = 0.0;
};

struct PlanRequest {
    Pose Start;
    /// The hinge angle at the start (articulated buses; radians).
    double StartHinge = 0.0;
    ParkingGoal Goal;
    BusShape Bus;
    /// Kept free around the outline all the way, metres.
    double Margin = 0.2;
    /// The search gives up after expanding this many states: a lot with no way in is reported
    /// within a bounded time instead of searched for ever.
    int MaxExpansions = 120000;
    /// How much the lower bound of the way left weighs against the way driven so far: 1 finds
    /// the cheapest way; above 1 the search heads for the bay sooner and finds a way in far fewer
    /// expansions, at most this many times as costly as the cheapest.
    double HeuristicWeight = 1.0;
};

struct Plan {
    enum class Outcome { Found, StartBlocked, NoWay, OutOfBudget };
    Outcome Result = Outcome::NoWay;
    /// From the start (not included) to the goal.
    std::vector<PathPoint> Points;
    int Expansions = 0;
    /// Changes between forward and backward along the path.
    int Cusps = 0;
    /// Metres driven.
    double Length = 0.0;

    bool Found() const { return Result == Outcome::Found; }
};

constexpr double PATH_STEP = 0.1;

/// A hybrid A* search over (x, y, heading; and the hinge angle for an articulated bus) with forward and
/// backward arcs at the bus's turning limits, finished by the shortest forward-and-reverse curve to the bay's
/// target pose as soon as that curve is free. Every pose of the path keeps the outline (and the rear
/// section's, at the hinge angle the path brings it to), grown by the margin, clear of the map's obstacles,
/// checked every PATH_STEP metres. Deterministic: the same request gives the same plan.
Plan PlanParking(const PlanRequest& request, const CollisionMap& map);

/// PlanParking with the request's margin, then, while no way is found, with thinner ones down to
/// a little inside the outline: a bus pressed against something after a hit, or squeezed in,
/// still finds its way out (the physics leaves touching bodies overlapping by a hair).
Plan PlanParkingFromWhereItStands(PlanRequest request, const CollisionMap& map);

/// Text for an outcome: "found", "the bus stands in an obstacle", "no way into the bay",
/// "no way found within the search budget".
const char* OutcomeText(Plan::Outcome outcome);

} // namespace Autopilot
