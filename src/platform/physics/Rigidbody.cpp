/*
 * Ties a component's settings and transform to a Box2D body on the ground plane. Settings are kept
 * in fields and copied to the body while one exists, so a body made later starts from the same
 * values. Poses go both ways: a transform that differs from the last remembered pose is pushed to
 * the body, and an awake body's pose is written back and remembered. World x and z become Box2D x
 * and y, and angles change sign, because a positive yaw turns +z towards +x while a positive Box2D
 * angle turns y away from x.
 */
#include "platform/physics/Rigidbody.hpp"

#include "platform/assets/ComponentRegistry.hpp"
#include "platform/assets/JsonFields.hpp"
#include "platform/engine/GameObject.hpp"
#include "platform/physics/Collider.hpp"
#include "platform/physics/PhysicsWorld.hpp"
#include "platform/physics/PlanePose.hpp"

#include <box2d/box2d.h>

#include <stdexcept>

namespace Engine {
namespace {

b2BodyType ToSimulation(BodyType type) {
    switch (type) {
    case BodyType::Dynamic:
        return b2_dynamicBody;
    case BodyType::Kinematic:
        return b2_kinematicBody;
    case BodyType::Static:
        return b2_staticBody;
    }
    // Reached only by a value outside the enum.
    return b2_dynamicBody;
}

b2Vec2 ToSimulation(glm::vec3 v) {
    return {v.x, v.z};
}

glm::vec3 FromSimulation(b2Vec2 v) {
    return {v.x, 0.0f, v.y};
}

/// A body with no massive shape still needs some inertia to turn: that of a 1 m ring.
constexpr float POINT_BODY_RADIUS = 1.0f;

} // namespace

Rigidbody::~Rigidbody() {
    // `DestroyBody` reaches the simulation through `_physics`, so it runs before `Leave`. After an
    // `OnDisable` that removed the body it finds none and returns.
    DestroyBody();
    if (_physics) {
        _physics->Leave(*this);
    }
}

void Rigidbody::LoadFields(const JsonFields& fields) {
    if (fields.Has("Type")) {
        std::string type;
        fields.Read("Type", type);
        if (type == "Dynamic") {
            _type = BodyType::Dynamic;
        } else if (type == "Kinematic") {
            _type = BodyType::Kinematic;
        } else if (type == "Static") {
            _type = BodyType::Static;
        } else {
            fields.Fail("Type", "\"Dynamic\", \"Kinematic\" or \"Static\", not \"" + type + "\"");
        }
    }
    fields.Read("Mass", _mass);
    fields.Read("LinearDamping", _linearDamping);
    fields.Read("AngularDamping", _angularDamping);
    fields.Read("FixedRotation", _fixedRotation);
    // Written as a negated comparison so that NaN is refused too; the dampings below do the same.
    if (!(_mass > 0.0f)) {
        fields.Fail("Mass", "a mass above 0 (kg)");
    }
    if (!(_linearDamping >= 0.0f)) {
        fields.Fail("LinearDamping", "a damping of 0 or more");
    }
    if (!(_angularDamping >= 0.0f)) {
        fields.Fail("AngularDamping", "a damping of 0 or more");
    }
}

// Settings -----------------------------------------------------------------------------------

void Rigidbody::SetType(BodyType type) {
    _type = type;
    if (_body) {
        _body->SetType(ToSimulation(type));
        // Box2D recomputes the mass from the fixtures when the type changes, so the authored mass
        // has to be set again. For a static or kinematic body this does nothing.
        ApplyMass();
    }
}

void Rigidbody::SetMass(float kilograms) {
    if (!(kilograms > 0.0f)) {
        throw std::invalid_argument("Rigidbody on '" + Name() + "': the mass must be above 0");
    }
    _mass = kilograms;
    ApplyMass();
}

void Rigidbody::SetLinearDamping(float perSecond) {
    _linearDamping = perSecond;
    if (_body) {
        _body->SetLinearDamping(perSecond);
    }
}

void Rigidbody::SetAngularDamping(float perSecond) {
    _angularDamping = perSecond;
    if (_body) {
        _body->SetAngularDamping(perSecond);
    }
}

void Rigidbody::SetFixedRotation(bool fixed) {
    _fixedRotation = fixed;
    if (_body) {
        _body->SetFixedRotation(fixed);
        // Changing this flag also makes Box2D recompute the mass from the fixtures, which would
        // lose the authored one.
        ApplyMass();
    }
}

// Lifetime -----------------------------------------------------------------------------------

void Rigidbody::OnEnable() {
    if (PhysicsWorld* physics = PhysicsWorld::Current()) {
        physics->Join(*this);
        CreateBody(*physics);
    }
}

void Rigidbody::OnDisable() {
    DestroyBody();
    if (_physics) {
        _physics->Leave(*this);
    }
}

void Rigidbody::CreateBody(PhysicsWorld& physics) {
    if (_body) {
        return;
    }
    Transform& transform = GetTransform();
    b2BodyDef def;
    def.type = ToSimulation(_type);
    glm::vec3 position = transform.Position();
    def.position.Set(position.x, position.z);
    def.angle = -YawOf(transform.Rotation());
    def.linearDamping = _linearDamping;
    def.angularDamping = _angularDamping;
    def.fixedRotation = _fixedRotation;
    // Lets code that holds only the Box2D body find its component again.
    def.userData.pointer = reinterpret_cast<uintptr_t>(this);
    _body = physics.Simulation().CreateBody(&def);
    // Remembered at once, so the next sync sees no difference and does not teleport the new body.
    RememberTransformPose();
    // The new body has no fixtures yet, so this gives it the ring inertia: 1200 kg gives 1200
    // kg·m².
    ApplyMass();
    physics.MarkTopologyChanged();
}

void Rigidbody::DestroyBody() {
    if (!_body || !_physics) {
        return;
    }
    // Box2D deletes the joints on a body together with it, so the hinges must let go of theirs
    // first.
    _physics->DropJointsOf(*this);
    // The colliders' fixtures go with the body: they forget them and wait to be built again.
    for (b2Fixture* f = _body->GetFixtureList(); f; f = f->GetNext()) {
        auto* collider = reinterpret_cast<Collider*>(f->GetUserData().pointer);
        // Cleared before `DestroyBody` below frees the fixtures, or the collider would keep a
        // dangling pointer.
        collider->_fixture = nullptr;
        collider->_attachedTo = nullptr;
        collider->_dirty = true;
    }
    _physics->Simulation().DestroyBody(_body);
    _body = nullptr;
    _physics->MarkTopologyChanged();
}

void Rigidbody::ApplyMass() {
    if (!_body || _type != BodyType::Dynamic) {
        return;
    }
    // The shapes' own mass data (density × area) give the centre and the inertia; then all of it
    // is scaled so the body weighs what was authored.
    float shapeMass = 0.0f;
    b2Vec2 weightedCenter(0.0f, 0.0f);
    float shapeInertia = 0.0f;
    for (b2Fixture* f = _body->GetFixtureList(); f; f = f->GetNext()) {
        // Triggers have no say in the centre or the inertia.
        if (f->IsSensor()) {
            continue;
        }
        b2MassData part;
        f->GetMassData(&part);
        shapeMass += part.mass;
        weightedCenter += part.mass * part.center;
        shapeInertia += part.I;
    }
    b2MassData data;
    data.mass = _mass;
    // Example: parts of 2 kg at x 0 and 6 kg at x 1 put the centre at x 0.75; with an authored
    // mass of 1000 the summed inertia is scaled by 1000 / 8 = 125. Shapes without density add no
    // mass and leave the ring fallback. Each part's inertia is about the body origin, which is
    // also what `SetMassData` expects.
    if (shapeMass > 0.0f) {
        data.center = (1.0f / shapeMass) * weightedCenter;
        data.I = shapeInertia * (_mass / shapeMass);
    } else {
        data.center.SetZero();
        data.I = _mass * POINT_BODY_RADIUS * POINT_BODY_RADIUS;
    }
    _body->SetMassData(&data);
}

// Transform sync -------------------------------------------------------------------------------

void Rigidbody::RememberTransformPose() {
    Transform& transform = GetTransform();
    _syncedPosition = transform.Position();
    _syncedRotation = transform.Rotation();
}

void Rigidbody::SyncFromTransform() {
    Transform& transform = GetTransform();
    glm::vec3 position = transform.Position();
    glm::quat rotation = transform.Rotation();
    // An exact comparison of the whole pose: a change of height or tilt alone also counts as a
    // move and wakes the body, though its place on the plane stays the same.
    if (position == _syncedPosition && rotation == _syncedRotation) {
        return;
    }
    _body->SetTransform(b2Vec2(position.x, position.z), -YawOf(rotation));
    // `SetTransform` does not wake a body, and a sleeping one would not react to its new
    // surroundings.
    _body->SetAwake(true);
    _syncedPosition = position;
    _syncedRotation = rotation;
}

void Rigidbody::WriteBackPose() {
    // A sleeping body has not moved, so its transform is left alone. The caller must make sure
    // that there is a body.
    if (_type == BodyType::Static || !_body->IsAwake()) {
        return;
    }
    Transform& transform = GetTransform();
    b2Vec2 p = _body->GetPosition();
    transform.SetPosition({p.x, transform.Position().y, p.y});
    // Only yaw survives: any pitch or roll on the transform is replaced.
    transform.SetRotation(YawRotation(-_body->GetAngle()));
    // Reads the pose back from the transform instead of keeping the values just set, so rounding
    // inside the transform is not taken for a move by game code at the next sync.
    RememberTransformPose();
}

void Rigidbody::KeepOwnPose() {
    if (_type == BodyType::Static) {
        return;
    }
    Transform& transform = GetTransform();
    // Unlike `WriteBackPose`, this does not ask whether the body is awake: a sleeping body whose
    // transform was carried along must be put back too.
    if (transform.Position() == _syncedPosition && transform.Rotation() == _syncedRotation) {
        return;
    }
    b2Vec2 p = _body->GetPosition();
    transform.SetPosition({p.x, transform.Position().y, p.y});
    transform.SetRotation(YawRotation(-_body->GetAngle()));
    RememberTransformPose();
}

// Reads and writes -----------------------------------------------------------------------------

glm::vec3 Rigidbody::Position() const {
    if (!_body) {
        return GetTransform().Position();
    }
    b2Vec2 p = _body->GetPosition();
    return {p.x, GetTransform().Position().y, p.y};
}

glm::vec3 Rigidbody::Forward() const {
    float yaw = _body ? -_body->GetAngle() : YawOf(GetTransform().Rotation());
    return FromPlane(YawForward(yaw));
}

glm::vec3 Rigidbody::WorldCenterOfMass() const {
    if (!_body) {
        // Without a body there is no known centre of mass, so the object's origin stands in.
        return GetTransform().Position();
    }
    b2Vec2 c = _body->GetWorldCenter();
    return {c.x, GetTransform().Position().y, c.y};
}

float Rigidbody::Inertia() const {
    if (!_body || _type != BodyType::Dynamic) {
        return 0.0f;
    }
    // The simulation reports inertia about the body origin.
    b2Vec2 c = _body->GetLocalCenter();
    // Parallel axis theorem: 5000 kg·m² about the origin, for 1000 kg centred 1.5 m away, is 5000
    // − 1000 × 2.25 = 2750 about the centre.
    return _body->GetInertia() - _body->GetMass() * b2Dot(c, c);
}

glm::vec3 Rigidbody::Velocity() const {
    return _body ? FromSimulation(_body->GetLinearVelocity()) : glm::vec3(0.0f);
}

void Rigidbody::SetVelocity(glm::vec3 velocity) {
    if (_body) {
        // Box2D ignores this for a static body. A non-zero velocity wakes a sleeping body, a zero
        // one does not.
        _body->SetLinearVelocity(ToSimulation(velocity));
    }
}

float Rigidbody::AngularVelocity() const {
    return _body ? -_body->GetAngularVelocity() : 0.0f;
}

void Rigidbody::SetAngularVelocity(float radiansPerSecond) {
    if (_body) {
        _body->SetAngularVelocity(-radiansPerSecond);
    }
}

glm::vec3 Rigidbody::PointVelocity(glm::vec3 worldPoint) const {
    // Adds the part due to rotation to the centre's velocity, so it differs from `Velocity` away
    // from the centre of mass while the body turns.
    return _body ? FromSimulation(_body->GetLinearVelocityFromWorldPoint(ToSimulation(worldPoint)))
                 : glm::vec3(0.0f);
}

void Rigidbody::AddForce(glm::vec3 force) {
    if (_body) {
        // Box2D applies forces, torques and impulses to dynamic bodies only; on the other types
        // these calls have no effect.
        _body->ApplyForceToCenter(ToSimulation(force), true);
    }
}

void Rigidbody::AddForceAtPosition(glm::vec3 force, glm::vec3 worldPoint) {
    if (_body) {
        _body->ApplyForce(ToSimulation(force), ToSimulation(worldPoint), true);
    }
}

void Rigidbody::AddTorque(float torque) {
    if (_body) {
        // Negated like the angles, so a positive torque raises the yaw.
        _body->ApplyTorque(-torque, true);
    }
}

void Rigidbody::AddImpulse(glm::vec3 impulse) {
    if (_body) {
        _body->ApplyLinearImpulseToCenter(ToSimulation(impulse), true);
    }
}

bool Rigidbody::IsSleeping() const {
    return _body && !_body->IsAwake();
}

void Rigidbody::WakeUp() {
    if (_body) {
        _body->SetAwake(true);
    }
}

void Rigidbody::Sleep() {
    if (_body) {
        // Putting a body to sleep by hand also zeroes its velocities and drops the forces gathered
        // for the next step.
        _body->SetAwake(false);
    }
}

void Rigidbody::MovePosition(glm::vec3 position) {
    Transform& transform = GetTransform();
    transform.SetPosition({position.x, transform.Position().y, position.z});
    if (_body) {
        // Synced at once instead of at the next step, so `Position` gives the new place straight
        // away. Without a body the transform still moves.
        SyncFromTransform();
    }
}

void Rigidbody::MoveRotation(glm::quat rotation) {
    // Reduced to yaw first, so a tilted rotation never reaches the transform.
    GetTransform().SetRotation(YawRotation(YawOf(rotation)));
    if (_body) {
        SyncFromTransform();
    }
}

REGISTER_COMPONENT(Rigidbody)

} // namespace Engine
