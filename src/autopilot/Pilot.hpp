#pragma once

#include "autopilot/LevelScan.hpp"
#include "autopilot/PathTracker.hpp"
#include "autopilot/Planner.hpp"

#include <optional>
#include <string>

namespace Autopilot {

/// The autopilot's decisions for one layout, with no say over where they come from or go:
/// given the bus's state each frame it plans a way into the bay, follows it and answers the
/// driving keys to hold. It stops in the bay and waits. After a hit (`Hit()`), or when the bus has
/// drifted off the path, or stands at the path's end without the bay accepting it, it stops and
/// plans again from where the bus stands (up to MAX_PLANS plans). A layout without a way into the
/// bay ends it: `Failed()` with the reason (logged); from then on it only stops the bus.
class Pilot {
public:
    static constexpr int MAX_PLANS = 6;

    /// `heuristicWeight`: the planner's PlanRequest::HeuristicWeight for every plan it makes (1:
    /// the cheapest way in).
    explicit Pilot(LevelGeometry level, double heuristicWeight = 1.0);

    /// One frame: the bus now, whether the bay accepts it as placed, and the frame's seconds.
    DriveKeys Step(const BusState& bus, bool accepted, double dt);
    /// The next step treats the bus as hit and plans again once it stands.
    void Hit() { _replanWanted = true; }
    /// Takes `plan` as its first plan instead of planning: a plan made before for the same
    /// layout and the same start (the search is deterministic, so it is the plan it would make).
    void ReuseFirstPlan(Plan plan) { _reused = std::move(plan); }

    bool Failed() const { return _failed; }
    const std::string& Problem() const { return _problem; }
    /// The plans made so far (the first one and every re-plan).
    int Plans() const { return _plans; }
    const std::optional<Plan>& LastPlan() const { return _lastPlan; }
    const LevelGeometry& Level() const { return _level; }
    /// Where the first plan started.
    const std::optional<Pose>& FirstStart() const { return _firstStart; }
    /// The bus as of the last step.
    const BusState& Bus() const { return _bus; }

private:
    bool MakePlan();
    void Fail(const std::string& problem);

    LevelGeometry _level;
    double _heuristicWeight = 1.0;
    std::optional<Plan> _lastPlan;
    std::optional<Plan> _reused;
    std::optional<Pose> _firstStart;
    PathTracker _tracker;
    bool _tracking = false;
    BusState _bus;
    DriveKeys _held;
    int _plans = 0;
    bool _replanWanted = false;
    bool _failed = false;
    std::string _problem;
    /// Seconds the bus has stood at a path's end without the bay accepting it.
    double _waiting = 0.0;
};

} // namespace Autopilot
