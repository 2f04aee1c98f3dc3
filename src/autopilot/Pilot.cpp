/*
 * Turns the bus's state into driving keys by switching between planning and tracking. Step makes a
 * plan through MakePlan when there is none to follow or the current one is given up, but first
 * brings the bus to rest; otherwise it passes the state to the PathTracker built from the last
 * plan. Once Fail has run, no further plan is made.
 */
#include "autopilot/Pilot.hpp"

#include "autopilot/CollisionMap.hpp"
#include "platform/engine/Log.hpp"

#include <cmath>

namespace Autopilot {
namespace {

/// Standing still enough to plan from, m/s.
constexpr double STILL = 0.05;
/// How long a bus may stand at a path's end, outside the bay's acceptance, before a new plan.
constexpr double PATIENCE = 1.0;

} // namespace

Pilot::Pilot(LevelGeometry level, double heuristicWeight)
    : _level(std::move(level))
    , _heuristicWeight(heuristicWeight) {}

void Pilot::Fail(const std::string& problem) {
    _failed = true;
    _problem = problem;
    Engine::Log::Info("Autopilot gave up: " + problem);
}

bool Pilot::MakePlan() {
    // With MAX_PLANS at 6, the seventh call fails instead of planning.
    if (_plans >= MAX_PLANS) {
        Fail("no plan brought the bus into the bay after " + std::to_string(MAX_PLANS) + " tries");
        return false;
    }
    ++_plans;
    // Entered on the first call only. A reused plan counts as one of the tries, and a search is
    // made instead when it holds no way in.
    if (!_firstStart) {
        _firstStart = _bus.At;
        if (_reused && _reused->Found()) {
            _lastPlan = std::move(_reused);
            _tracker = PathTracker(_lastPlan->Points, _level.Driving);
            _tracking = true;
            _waiting = 0.0;
            return true;
        }
    }
    _reused.reset();
    PlanRequest request;
    request.Start = _bus.At;
    request.StartHinge = _bus.Hinge;
    request.Goal = _level.Goal;
    request.Bus = _level.Bus;
    request.HeuristicWeight = _heuristicWeight;
    CollisionMap map(_level.Obstacles);
    Plan plan = PlanParkingFromWhereItStands(request, map);
    _lastPlan = plan;
    if (!plan.Found()) {
        Fail(OutcomeText(plan.Result));
        return false;
    }
    _tracker = PathTracker(plan.Points, _level.Driving);
    _tracking = true;
    _waiting = 0.0;
    return true;
}

DriveKeys Pilot::Step(const BusState& bus, bool accepted, double dt) {
    _bus = bus;
    if (_failed) {
        _held = _tracker.Step(_bus);
        return _held;
    }
    bool still = std::abs(_bus.Speed) < STILL;
    if (!_tracking || _replanWanted || _tracker.OffPath()) {
        if (!still) {
            // Stop before planning again.
            DriveKeys stop;
            // Brakes against the motion: Brake when rolling forwards, Throttle when rolling
            // backwards. At HoldSpeed or below neither pedal is pressed.
            if (std::abs(_bus.Speed) > _level.Driving.HoldSpeed) {
                (_bus.Speed > 0.0 ? stop.Brake : stop.Throttle) = true;
            }
            stop.Left = _held.Left;
            stop.Right = _held.Right;
            _held = stop;
            return _held;
        }
        _replanWanted = false;
        if (!MakePlan()) {
            _held = {};
            return _held;
        }
    }
    DriveKeys keys = _tracker.Step(_bus);
    if (_tracker.Finished() && still && !accepted) {
        _waiting += dt;
        // Only sets the flag; the next Step plans. With frames of 0.25 s the fourth brings the
        // wait to 1.0, which is not above PATIENCE, so the fifth sets it.
        if (_waiting > PATIENCE) {
            _replanWanted = true;
        }
    }
    _held = keys;
    return _held;
}

} // namespace Autopilot
