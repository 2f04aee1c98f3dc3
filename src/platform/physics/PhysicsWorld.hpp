#pragma once

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <memory>

class b2World;

namespace Engine {

class World;
class Rigidbody;
class Collider;
class HingeJoint;

/// What a ray met first: the collider, the point on its outline and the outline's outward
/// normal there (world space, y 0), and how far along the ray, metres.
struct RaycastHit {
    Collider* Hit = nullptr;
    glm::vec3 Point{0.0f};
    glm::vec3 Normal{0.0f};
    float Distance = 0.0f;
};

/// The simulation of one engine world: rigid bodies and colliders on the ground plane (world
/// x–z, seen from above; no gravity). Create it after the engine world and destroy it before
/// (`PhysicsWorld physics(world);`); while it exists it is `Current()` for that world, and the
/// Rigidbody and Collider components of that world join it as they become active and enabled
/// (those already active when it is created join at once).
///
/// One step runs from the world's FixedStep hook, once per fixed step of scaled time (none at
/// time scale 0), in this order:
///  1. colliders that were enabled or changed, or whose rigid body came or went, are built;
///     Then the hinges whose two bodies are both simulated and that have none yet are made;
///  2. a body whose transform was moved by game code since the last step is put where its
///     transform is (instantiation at a spawn point, a teleport, a kinematic mover);
///  3. every simulated body's `BeforeStep` listeners run (the vehicle applies its tyre forces);
///  4. the simulation advances by the fixed delta;
///  5. dynamic and kinematic bodies that moved write their pose back to their transforms
///     (x, z and yaw; the transform keeps its height);
///  6. the contacts that began or ended are delivered (see below).
/// Game code is never called from inside the simulation itself. Runs are deterministic: the same
/// scene and the same inputs give bit-identical poses. Main thread only.
///
/// Contacts. Each pair of colliders that starts or stops touching is one contact; a body of two
/// colliders entering a trigger makes two. If either collider is a trigger, the contact gives
/// OnTriggerEnter as it begins and OnTriggerExit as it ends; otherwise OnCollisionEnter as it
/// begins, and nothing as it ends. Each side is told about the other: the enabled behaviours of
/// collider A's object, then (if it is another object) of A's rigid body's object, hear about B;
/// then those of B's object and B's rigid body's object hear about A. A receiver destroyed,
/// disabled or deactivated by an earlier call is skipped. Contacts need a dynamic body on at
/// least one side. A new overlap is found at the end of one step and reported after the next.
/// A collider taken out of the simulation (disabled, deactivated, its body disabled, or rebuilt)
/// ends its contacts: they are delivered after the next step to whichever receivers are still
/// enabled — a trigger hears a deactivated bus leave. A collider destroyed before its ended
/// contacts are delivered drops them: neither side hears of it (a level being unloaded reports
/// nothing).
class PhysicsWorld {
public:
    static constexpr int VELOCITY_ITERATIONS = 8;
    static constexpr int POSITION_ITERATIONS = 3;

    explicit PhysicsWorld(World& world);
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    /// The physics world of the current engine world (the one its components join), or null
    /// when it has none.
    static PhysicsWorld* Current();

    /// Runs steps 1–6 above once, advancing the simulation by `seconds`. The FixedStep hook
    /// calls it with Time's fixed delta; public for benchmarks and tools.
    void Step(float seconds);

    /// The nearest solid collider that the ray from `origin` along `direction` (world, on the
    /// ground plane; y is ignored, the length need not be 1) meets within `maxDistance` metres.
    /// Triggers are never met, and neither are the colliders of `ignore` (a body looking out
    /// from inside itself). A ray that starts inside a shape does not meet that shape. Sees the
    /// shapes as of the last step's start (colliders change in the simulation only as a step
    /// begins), so it is exact from a `BeforeStep` listener. False, leaving `hit` alone, when
    /// nothing is met or the direction has no length.
    bool Raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance, RaycastHit& hit,
                 const Rigidbody* ignore = nullptr) const;
    /// Whether a collider other than those of `ignore` may lie in the box from `min` to `max`
    /// (world x and z, metres), as the simulation's broad phase sees it (a little larger than
    /// the shapes, triggers included). When it says no, no ray inside the box meets anything.
    bool MayHitInside(glm::vec2 min, glm::vec2 max, const Rigidbody* ignore = nullptr) const;

    /// Bodies in the simulation, the static bodies of colliders without a rigid body included.
    int BodyCount() const;
    /// Pairs of colliders touching (or overlapping, for triggers) after the last step.
    int TouchingContactCount() const;

private:
    friend class Rigidbody;
    friend class Collider;
    friend class HingeJoint;
    struct Impl;

    b2World& Simulation();
    void Join(Rigidbody& body);
    void Leave(Rigidbody& body);
    void Join(Collider& collider);
    void Leave(Collider& collider);
    void Join(HingeJoint& joint);
    void Leave(HingeJoint& joint);
    /// A body leaves the simulation: the hinges on it go first (they are made again later).
    void DropJointsOf(const Rigidbody& body);
    /// A body or collider came or went: every collider checks which body it belongs to.
    void MarkTopologyChanged();

    void RebuildColliders();
    void BuildJoints();
    void SyncFromTransforms();
    void RunBeforeStep(float seconds);
    void WriteBackPoses();
    void DeliverContacts();

    World& _world;
    std::unique_ptr<Impl> _impl;
    int _hook = 0;
};

} // namespace Engine
