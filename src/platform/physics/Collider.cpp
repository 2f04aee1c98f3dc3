/*
 * Gives a collider component its Box2D fixture, either on the body of the Rigidbody it belongs to
 * or on a static body of its own. Changes that need a new fixture only set _dirty; Build then
 * releases the old fixture and makes another from LocalShape, the transform and the material
 * values. _ownBody, _fixture and _attachedTo describe what is currently in the simulation, and
 * Release clears them together.
 */
#include "platform/physics/Collider.hpp"

#include "platform/assets/JsonFields.hpp"
#include "platform/engine/GameObject.hpp"
#include "platform/engine/Log.hpp"
#include "platform/physics/PhysicsWorld.hpp"
#include "platform/physics/PlanePose.hpp"
#include "platform/physics/Rigidbody.hpp"

#include <box2d/box2d.h>

#include <cmath>

namespace Engine {

Collider::~Collider() {
    // Normally gone in OnDisable already; this covers a collider freed without one.
    Release();
    if (_physics) {
        _physics->Leave(*this);
    }
}

void Collider::LoadFields(const JsonFields& fields) {
    fields.Read("IsTrigger", _isTrigger);
    fields.Read("Friction", _friction);
    fields.Read("Restitution", _restitution);
    fields.Read("Density", _density);
    fields.Read("Center", _center);
    // The negated tests here also turn away NaN.
    if (!(_friction >= 0.0f)) {
        fields.Fail("Friction", "a friction of 0 or more");
    }
    if (!(_restitution >= 0.0f)) {
        fields.Fail("Restitution", "a restitution of 0 or more");
    }
    if (!(_density >= 0.0f)) {
        fields.Fail("Density", "a density of 0 or more");
    }
}

void Collider::SetIsTrigger(bool trigger) {
    if (trigger != _isTrigger) {
        _isTrigger = trigger;
        MarkDirty();
    }
}

// Box2D can change this on a live fixture, so no rebuild is needed; without a fixture, Build picks
// the value up later.
void Collider::SetFriction(float friction) {
    _friction = friction;
    if (_fixture) {
        _fixture->SetFriction(friction);
    }
}

void Collider::SetRestitution(float restitution) {
    _restitution = restitution;
    if (_fixture) {
        _fixture->SetRestitution(restitution);
    }
}

// Density feeds the body's mass, so it goes through Build, which ends in ApplyMass for a rigid
// body.
void Collider::SetDensity(float density) {
    _density = density;
    MarkDirty();
}

void Collider::SetCenter(glm::vec2 center) {
    _center = center;
    MarkDirty();
}

void Collider::Rebuild() {
    MarkDirty();
}

void Collider::MarkDirty() {
    _dirty = true;
}

Rigidbody* Collider::AttachedRigidbody() const {
    return GetGameObject().GetComponentInParent<Rigidbody>();
}

// Compares the rigid body found now with the one the fixture was built on, so moving under another
// Rigidbody or out from under one gives true. Without a rigid body, it is true while there is no
// body of its own.
bool Collider::AttachmentChanged() const {
    Rigidbody* body = AttachedRigidbody();
    if (body != _attachedTo) {
        return true;
    }
    // Same rigid body (or none): changed only if its simulated body came or went.
    return body ? (body->_body != nullptr) != (_fixture != nullptr) : _ownBody == nullptr;
}

void Collider::OnEnable() {
    PhysicsWorld* physics = PhysicsWorld::Current();
    if (!physics) {
        return;
    }
    physics->Join(*this);
    _dirty = true;
}

void Collider::OnDisable() {
    // Release reaches the simulation through _physics, so it comes before Leave.
    Release();
    if (_physics) {
        _physics->Leave(*this);
    }
}

void Collider::Release() {
    if (!_physics) {
        return;
    }
    b2World& simulation = _physics->Simulation();
    if (_ownBody) {
        // Takes the fixture with it; touching contacts end (and are queued) here.
        simulation.DestroyBody(_ownBody);
    } else if (_fixture) {
        // The body belongs to the Rigidbody and stays; only this fixture goes, and the mass is
        // applied again without it.
        _fixture->GetBody()->DestroyFixture(_fixture);
        if (_attachedTo) {
            _attachedTo->ApplyMass();
        }
    }
    // Cleared so that a second Release, such as the destructor's after OnDisable, finds nothing to
    // destroy.
    _ownBody = nullptr;
    _fixture = nullptr;
    _attachedTo = nullptr;
}

bool Collider::WorldShape(ColliderShape& out) const {
    const Transform& transform = GetTransform();
    glm::vec3 scale3 = transform.LossyScale();
    // A mirrored scale such as -2 counts as 2, which keeps half sides and radii positive.
    if (!LocalShape({std::abs(scale3.x), std::abs(scale3.z)}, out)) {
        return false;
    }
    glm::vec2 origin = ToPlane(transform.Position());
    float yaw = YawOf(transform.Rotation());
    // Turned first, then moved; the other way round, the shape would swing about the world's
    // origin. At yaw 0, a centre of (1, 2) on an object at (10, 4) lands at (11, 6).
    out.Center = origin + RotatePlane(out.Center, yaw);
    for (int i = 0; i < out.PointCount; ++i) {
        auto& point = out.Points[static_cast<size_t>(i)];
        point = origin + RotatePlane(point, yaw);
    }
    return true;
}

void Collider::Build() {
    Release();
    // Cleared before the early returns, so a collider that can't be built now is not left marked
    // dirty.
    _dirty = false;
    if (!_physics) {
        return;
    }
    Rigidbody* rigidbody = AttachedRigidbody();
    if (rigidbody && !rigidbody->_body) {
        // Its rigid body is out of the simulation, and its shapes with it.
        return;
    }

    Transform& transform = GetTransform();
    glm::vec3 scale3 = transform.LossyScale();
    ColliderShape shape;
    if (!LocalShape({std::abs(scale3.x), std::abs(scale3.z)}, shape)) {
        // Logged once, then silent until the collider has had a usable shape again.
        if (!_reportedDegenerate) {
            _reportedDegenerate = true;
            Log::Error(std::string(TypeName()) + " on '" + GetGameObject().Path() +
                       "' has no area at its scale and is left out of the physics");
        }
        return;
    }
    _reportedDegenerate = false;

    b2World& simulation = _physics->Simulation();
    b2Body* body = nullptr;
    // Where the collider's own plane sits in the body's local plane.
    glm::vec2 offset{0.0f};
    float relativeYaw = 0.0f;
    if (rigidbody) {
        Transform& bodyTransform = rigidbody->GetTransform();
        float bodyYaw = YawOf(bodyTransform.Rotation());
        // The world offset is turned back by the body's yaw because fixtures are placed in the
        // body's local plane. With the body unturned at x 10 and the collider at x 12, the offset
        // is 2 along x.
        offset = RotatePlane(ToPlane(transform.Position() - bodyTransform.Position()), -bodyYaw);
        // A collider at 90 degrees on a body at 30 is turned by the remaining 60.
        relativeYaw = YawOf(transform.Rotation()) - bodyYaw;
        body = rigidbody->_body;
    } else {
        // The static body takes the collider's own pose, so offset and relativeYaw stay 0.
        b2BodyDef def;
        def.type = b2_staticBody;
        glm::vec3 position = transform.Position();
        def.position.Set(position.x, position.z);
        def.angle = -YawOf(transform.Rotation());
        body = simulation.CreateBody(&def);
        _ownBody = body;
        // Remembered so that SyncOwnBodyFromTransform can tell whether the object has moved since.
        _syncedPosition = position;
        _syncedRotation = transform.Rotation();
    }

    // The body's local plane is the body object's local (x, z) plane: its angle is minus the yaw,
    // which turns (x, z) exactly as the yaw does.
    auto toBody = [&](glm::vec2 p) {
        glm::vec2 q = offset + RotatePlane(p, relativeYaw);
        return b2Vec2(q.x, q.y);
    };
    // These locals may end with the function, since CreateFixture clones the shape it is given.
    b2CircleShape circle;
    b2PolygonShape polygon;
    b2FixtureDef def;
    if (shape.ShapeKind == ColliderShape::Kind::Circle) {
        circle.m_p = toBody(shape.Center);
        circle.m_radius = shape.Radius;
        def.shape = &circle;
    } else {
        b2Vec2 points[ColliderShape::MAX_POINTS];
        for (int i = 0; i < shape.PointCount; ++i) {
            points[i] = toBody(shape.Points[static_cast<size_t>(i)]);
        }
        polygon.Set(points, shape.PointCount);
        def.shape = &polygon;
    }
    // Triggers add nothing to their body's mass.
    def.density = _isTrigger ? 0.0f : _density;
    def.friction = _friction;
    def.restitution = _restitution;
    def.isSensor = _isTrigger;
    // Leads from a fixture back to its collider. The destructor calls Release, so the fixture does
    // not outlive the pointer.
    def.userData.pointer = reinterpret_cast<uintptr_t>(this);
    _fixture = body->CreateFixture(&def);
    if (rigidbody) {
        _attachedTo = rigidbody;
        // Has to follow CreateFixture so that the new shape is on the body when the mass is worked
        // out.
        rigidbody->ApplyMass();
    }
}

// Moves the static body after its object. A collider on a rigid body has no own body and returns
// at once. Scale is not compared, as Build has worked it into the shape.
void Collider::SyncOwnBodyFromTransform() {
    if (!_ownBody) {
        return;
    }
    Transform& transform = GetTransform();
    glm::vec3 position = transform.Position();
    glm::quat rotation = transform.Rotation();
    // An exact comparison is enough, because an untouched transform gives the same values again
    // and the body is left alone.
    if (position == _syncedPosition && rotation == _syncedRotation) {
        return;
    }
    _ownBody->SetTransform(b2Vec2(position.x, position.z), -YawOf(rotation));
    _syncedPosition = position;
    _syncedRotation = rotation;
}

} // namespace Engine
