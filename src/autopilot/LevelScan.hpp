#pragma once

#include "autopilot/PathTracker.hpp"
#include "autopilot/Planner.hpp"

#include <optional>
#include <string>
#include <vector>

namespace Engine {
class GameObject;
class VehicleBody;
} // namespace Engine
namespace Gameplay {
class LevelObject;
class LevelRoot;
} // namespace Gameplay

namespace Autopilot {

/// A running level as the planner sees it: every solid collider of the active scene but the
/// bus's own (walls, parked cars, cones, barriers), the bay's goal, and the bus's outline,
/// front point and steering from its template.
struct LevelGeometry {
    std::vector<Obstacle> Obstacles;
    ParkingGoal Goal;
    BusShape Bus;
    TrackerTuning Driving;
    /// Along the bus's forward axis from its object's origin to the rear axle, metres.
    double RearAxle = 0.0;
};

/// Share of the steering lock the planner plans with: the rest is the tracker's to correct with.
constexpr double PLANNING_LOCK_SHARE = 0.85;

/// Reads the geometry of the level `root` runs, once its bus has been spawned. None, with the
/// reason in `problem`, when there is no bus yet or the layout has no usable bay.
std::optional<LevelGeometry> ScanLevel(const Gameplay::LevelRoot& root, std::string& problem);

/// Reads the geometry of `layout` for `bus` standing in it: the obstacles are the solid colliders
/// of the objects in `solids` and below them (the bus's own left out). None, with the reason in
/// `problem`, when the layout has no usable bay or the bus no front point or solid collider.
std::optional<LevelGeometry> ScanLayout(const Engine::VehicleBody& bus, const Gameplay::LevelObject& layout,
                                        const std::vector<const Engine::GameObject*>& solids,
                                        std::string& problem);

/// The bus's state now: rear-axle pose, signed speed, wheel angle.
BusState ReadBus(const Engine::VehicleBody& bus, double rearAxle);

} // namespace Autopilot
