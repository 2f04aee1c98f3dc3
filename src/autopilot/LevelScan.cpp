/*
 * Turns engine objects into the plain ground-plane numbers that planning needs: the bus's outline
 * and limits, an optional hinged rear section, the bay and the obstacles. ScanLevel finds the bus
 * and layout, collects the scene's root objects and hands them to ScanLayout, which does the
 * reading. Either one returns nothing on failure and puts the reason in `problem`. ReadBus
 * measures the moving state instead, about the same rear axle. Lengths along the bus count from
 * that axle, forward positive.
 */
#include "autopilot/LevelScan.hpp"

#include "gameplay/LevelObject.hpp"
#include "gameplay/LevelRoot.hpp"
#include "gameplay/ParkingPlace.hpp"
#include "gameplay/vehicle/VehicleParkingHolder.hpp"
#include "platform/engine/GameObject.hpp"
#include "platform/engine/Scene.hpp"
#include "platform/engine/Transform.hpp"
#include "platform/physics/Collider.hpp"
#include "platform/physics/HingeJoint.hpp"
#include "platform/physics/PlanePose.hpp"
#include "platform/physics/Rigidbody.hpp"
#include "platform/vehicle/TrailerAxle.hpp"
#include "platform/vehicle/VehicleBody.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Autopilot {
namespace {

/// The vehicle's governed and holding speeds the tracker works with, m/s, at most.
constexpr double CRUISE_FORWARD = 3.0;
constexpr double CRUISE_BACKWARD = 2.0;

// Flattens corners into x, y pairs: corner 3 lands at indices 6 and 7. The target array has room
// for 8 corners, so the shape must not have more.
Obstacle ToObstacle(const Engine::ColliderShape& shape) {
    if (shape.ShapeKind == Engine::ColliderShape::Kind::Circle) {
        return Obstacle::Circle(shape.Center.x, shape.Center.y, shape.Radius);
    }
    Obstacle o;
    o.PointCount = shape.PointCount;
    for (int i = 0; i < shape.PointCount; ++i) {
        o.Points[static_cast<size_t>(2 * i)] = shape.Points[static_cast<size_t>(i)].x;
        o.Points[static_cast<size_t>(2 * i + 1)] = shape.Points[static_cast<size_t>(i)].y;
    }
    return o;
}

/// The outline of the solid colliders attached to `body` about the point `axle`, along `forward`:
/// false when it has none.
bool OutlineOf(const Engine::Rigidbody* body, const std::vector<Engine::Collider*>& colliders, glm::vec2 axle,
               glm::vec2 forward, glm::vec2 right, Footprint& out) {
    // Starting with rear at plus infinity and front at minus infinity lets the first point set
    // both. If no collider qualifies, front stays below rear, which the check at the end detects.
    double rear = std::numeric_limits<double>::infinity();
    double front = -rear;
    double half = 0.0;
    for (Engine::Collider* collider : colliders) {
        Engine::ColliderShape shape;
        // The body test separates the sections of an articulated bus: both calls pass the same
        // collider list, and each keeps only the colliders attached to its own body.
        if (collider->IsTrigger() || collider->AttachedRigidbody() != body || !collider->WorldShape(shape)) {
            continue;
        }
        // Widens the outline by one point, padded by a circle's radius. A circle of radius 0.5
        // centred 4 m ahead and 1 m to the side reaches from 3.5 to 4.5 along and 1.5 across. The
        // outline is symmetric, so the wider side counts for both.
        auto extend = [&](glm::vec2 p, double pad) {
            glm::vec2 d = p - axle;
            double along = glm::dot(d, forward);
            double across = std::abs(glm::dot(d, right));
            rear = std::min(rear, along - pad);
            front = std::max(front, along + pad);
            half = std::max(half, across + pad);
        };
        if (shape.ShapeKind == Engine::ColliderShape::Kind::Circle) {
            extend(shape.Center, shape.Radius);
        } else {
            // Corners are enough, because a polygon's extremes in a given direction lie at its
            // corners.
            for (int i = 0; i < shape.PointCount; ++i) {
                extend(shape.Points[static_cast<size_t>(i)], 0.0);
            }
        }
    }
    if (!(front > rear)) {
        return false;
    }
    out = {rear, front, half};
    return true;
}

} // namespace

BusState ReadBus(const Engine::VehicleBody& bus, double rearAxle) {
    const Engine::Transform& transform = bus.GetTransform();
    double yaw = Engine::YawOf(transform.Rotation());
    glm::vec2 position = Engine::ToPlane(transform.Position());
    glm::vec2 forward = Engine::YawForward(static_cast<float>(yaw));
    BusState state;
    // Moves from the transform's origin to the rear axle. The offset is signed: with -3 and a
    // forward of (0, 1), a bus at (10, 5) has its axle at (10, 2).
    state.At = {position.x + rearAxle * forward.x, position.y + rearAxle * forward.y, HeadingOfYaw(yaw)};
    state.Speed = bus.ForwardSpeed();
    state.SteerDegrees = bus.SteerAngle();
    // Without a rear section or its hinge, the hinge angle keeps its default.
    if (const auto* trailer = bus.GetGameObject().GetComponentInChildren<Engine::TrailerAxle>()) {
        if (const Engine::HingeJoint* hinge = trailer->Hinge()) {
            state.Hinge = hinge->Angle() * PI / 180.0;
        }
    }
    return state;
}

std::optional<LevelGeometry> ScanLevel(const Gameplay::LevelRoot& root, std::string& problem) {
    Engine::VehicleBody* bus = root.SpawnedPlayer();
    Gameplay::LevelObject* layout = root.CurrentLevelObject();
    if (!bus || !layout) {
        problem = "the level has no bus yet";
        return std::nullopt;
    }
    // Everything solid in the level's scene.
    std::vector<const Engine::GameObject*> solids;
    for (const auto& object : root.GetGameObject().GetScene()->Roots()) {
        solids.push_back(object.get());
    }
    return ScanLayout(*bus, *layout, solids, problem);
}

// Reads the bus before the obstacles, because the list of its colliders is needed later to leave
// them out of the obstacles.
std::optional<LevelGeometry> ScanLayout(const Engine::VehicleBody& vehicle,
                                        const Gameplay::LevelObject& levelLayout,
                                        const std::vector<const Engine::GameObject*>& solids,
                                        std::string& problem) {
    const Engine::VehicleBody* bus = &vehicle;
    const Gameplay::LevelObject* layout = &levelLayout;
    auto* place = layout->GetGameObject().GetComponentInChildren<Gameplay::ParkingPlace>();
    Engine::Transform* zone = place ? place->FrontCenter() : nullptr;
    if (!zone) {
        problem = "the level's layout has no bay with a front zone";
        return std::nullopt;
    }
    auto* holder = bus->GetGameObject().GetComponentInChildren<Gameplay::Vehicle::VehicleParkingHolder>();
    if (!holder) {
        problem = "the bus has no front point";
        return std::nullopt;
    }

    LevelGeometry level;
    const Engine::VehicleTuning& tuning = bus->Tuning();
    level.RearAxle = tuning.RearAxle;

    // The bus: its own colliders' outline about the rear axle.
    const Engine::Transform& busTransform = bus->GetTransform();
    double busYaw = Engine::YawOf(busTransform.Rotation());
    glm::vec2 busForward = Engine::YawForward(static_cast<float>(busYaw));
    glm::vec2 busRight = Engine::YawRight(static_cast<float>(busYaw));
    glm::vec2 axle = Engine::ToPlane(busTransform.Position()) + busForward * tuning.RearAxle;
    Engine::Rigidbody* busBody = bus->GetGameObject().GetComponent<Engine::Rigidbody>();
    std::vector<Engine::Collider*> busColliders =
        bus->GetGameObject().GetComponentsInChildren<Engine::Collider>();
    if (!OutlineOf(busBody, busColliders, axle, busForward, busRight, level.Bus.Outline)) {
        problem = "the bus has no solid collider";
        return std::nullopt;
    }
    // Signed distance of the front point ahead of the rear axle; any sideways offset is dropped by
    // the projection.
    level.Bus.FrontPoint = glm::dot(Engine::ToPlane(holder->CarFront()) - axle, busForward);
    double wheelbase = tuning.FrontAxle - tuning.RearAxle;
    double lock = tuning.MaxSteerAngle * PLANNING_LOCK_SHARE * PI / 180.0;
    // Curvature of a steady turn is the tangent of the steering angle over the wheelbase: 45
    // degrees on 6 m gives 1/6 per metre, a 6 m radius at the rear axle. The planner gets only the
    // angle scaled by PLANNING_LOCK_SHARE, while `MaxSteerDegrees` below keeps the unscaled limit.
    level.Bus.MaxCurvature = std::tan(lock) / wheelbase;
    level.Driving.Wheelbase = wheelbase;
    level.Driving.MaxSteerDegrees = tuning.MaxSteerAngle;
    level.Driving.HoldSpeed = tuning.HoldSpeed;
    level.Driving.ForwardSpeed = std::min<double>(CRUISE_FORWARD, tuning.MaxForwardSpeed);
    level.Driving.BackwardSpeed = std::min<double>(CRUISE_BACKWARD, tuning.MaxReverseSpeed);

    // An articulated bus: its rear section, hinged behind the front.
    const auto* trailer = bus->GetGameObject().GetComponentInChildren<Engine::TrailerAxle>();
    // A rear section without a hinge is skipped, and the bus is then planned as one rigid body.
    if (const Engine::HingeJoint* hinge = trailer ? trailer->Hinge() : nullptr) {
        const Engine::Transform& rearTransform = trailer->GetTransform();
        double rearYaw = Engine::YawOf(rearTransform.Rotation());
        glm::vec2 rearForward = Engine::YawForward(static_cast<float>(rearYaw));
        glm::vec2 rearRight = Engine::YawRight(static_cast<float>(rearYaw));
        glm::vec2 rearAxle = Engine::ToPlane(rearTransform.Position()) + rearForward * trailer->Axle();
        TrailerShape shape;
        Engine::Rigidbody* rearBody = trailer->GetGameObject().GetComponent<Engine::Rigidbody>();
        if (!OutlineOf(rearBody, busColliders, rearAxle, rearForward, rearRight, shape.Outline)) {
            problem = "the bus's rear section has no solid collider";
            return std::nullopt;
        }
        // Both distances count backwards, so behind is positive. With the bus's axle at -3 and the
        // hinge at -5, the hinge is 2 m behind; with the hinge at 4 and the axle at -2 in the rear
        // section's own frame, that axle is 6 m behind the hinge.
        shape.HingeBehind = tuning.RearAxle - hinge->ConnectedAnchor().y;
        shape.AxleBehind = hinge->Anchor().y - trailer->Axle();
        shape.MaxHinge = hinge->MaxAngle() * PI / 180.0;
        // Dividing by the reversing speed turns a rate over time into one over distance: 0.4 at 2
        // m/s becomes 0.2 per metre. The floor of 0.1 prevents division by zero.
        shape.ReverseStraightening = trailer->StraightenRate() / std::max(level.Driving.BackwardSpeed, 0.1);
        level.Bus.ReverseTurn = trailer->ReverseTurn();
        level.Driving.ReverseTurn = trailer->ReverseTurn();
        level.Driving.ReversePivot = trailer->ReversePivot();
        // Written as a negation so that a NaN distance is rejected too.
        if (!(shape.AxleBehind > 0.0)) {
            problem = "the bus's rear axle is not behind its hinge";
            return std::nullopt;
        }
        level.Bus.Trailer = shape;
    }

    // The bay: the front zone in its centre's frame, and the bay's own heading.
    glm::vec2 zoneCenter = Engine::ToPlane(zone->Position());
    glm::vec3 zoneScale = zone->LossyScale();
    level.Goal.ZoneX = zoneCenter.x;
    level.Goal.ZoneY = zoneCenter.y;
    level.Goal.ZoneTheta = HeadingOfYaw(Engine::YawOf(zone->Rotation()));
    // Half sizes, since the zone is described from its centre. The bounds' y pairs with the z
    // scale because depth lies along the ground, and the absolute value keeps a mirrored zone's
    // size positive: a depth of 10 at scale -0.5 gives 2.5.
    level.Goal.HalfWidth = 0.5 * place->FrontBounds().x * std::abs(zoneScale.x);
    level.Goal.HalfDepth = 0.5 * place->FrontBounds().y * std::abs(zoneScale.z);
    level.Goal.Heading = HeadingOfYaw(Engine::YawOf(place->GetTransform().Rotation()));
    // Turns the smallest accepted dot product of directions into the largest accepted angle: 0.9
    // gives about 0.45 radians. Clamping keeps a value slightly beyond 1 from making acos return
    // NaN.
    level.Goal.Tolerance = std::acos(std::clamp<double>(place->DirectionMinDot(), -1.0, 1.0));

    // Everything solid but the bus.
    for (const Engine::GameObject* object : solids) {
        for (Engine::Collider* collider : object->GetComponentsInChildren<Engine::Collider>()) {
            // The bus can itself be among the scene's objects. Unless its colliders, rear section
            // included, were left out here, it would overlap an obstacle at its own starting pose.
            if (collider->IsTrigger() || !collider->Enabled() ||
                std::find(busColliders.begin(), busColliders.end(), collider) != busColliders.end()) {
                continue;
            }
            Engine::ColliderShape shape;
            if (collider->WorldShape(shape)) {
                level.Obstacles.push_back(ToObstacle(shape));
            }
        }
    }
    return level;
}

} // namespace Autopilot
