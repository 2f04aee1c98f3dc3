#pragma once

#include <glm/vec3.hpp>

namespace Engine {

class Collider;
class Rigidbody;
class GameObject;

/// What a trigger-enter or trigger-exit call tells a receiver about the other side of the
/// contact. Transient: valid only during the call; keep a `Ref` to anything you want to hold.
struct TriggerContact {
    /// The other collider (never null).
    Collider* Other = nullptr;
    /// The rigid body the other collider belongs to, or null when it belongs to none.
    Rigidbody* OtherBody = nullptr;
    /// The object of `OtherBody` (where the tag of a bus lives), or null when there is no body.
    GameObject* OtherBodyObject = nullptr;
};

/// What a collision-enter call tells a receiver about the other side. Transient like
/// TriggerContact.
struct CollisionContact {
    /// The other collider (never null).
    Collider* Other = nullptr;
    /// The rigid body the other collider belongs to, or null.
    Rigidbody* OtherBody = nullptr;
    /// The other body's object when it has a body, else the other collider's own object.
    GameObject* OtherObject = nullptr;
    /// The other side's velocity minus this side's at the contact point, as the contact began
    /// (world m/s, y = 0): an obstacle hit by the bus sees the bus's approach velocity.
    glm::vec3 RelativeVelocity{0.0f};
};

} // namespace Engine
