#include "platform/physics/PhysicsWorld.hpp"

#include "platform/assets/AssetError.hpp"
#include "platform/engine/Log.hpp"

#include "platform/engine/Behaviour.hpp"
#include "platform/engine/GameObject.hpp"
#include "platform/engine/Scene.hpp"
#include "platform/engine/World.hpp"
#include "platform/physics/Collider.hpp"
#include "platform/physics/Contact.hpp"
#include "platform/physics/HingeJoint.hpp"
#include "platform/physics/Rigidbody.hpp"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

namespace Engine {
namespace {

Collider* ColliderOf(b2Fixture* fixture) {
    return reinterpret_cast<Collider*>(fixture->GetUserData().pointer);
}

glm::vec3 FromSimulation(b2Vec2 v) {
    return {v.x, 0.0f, v.y};
}

/// A contact that began or ended during a step (or when a fixture was removed), kept until the
/// step is over. The colliders are weak: one destroyed before delivery drops the event.
struct ContactEvent {
    Ref<Collider> A;
    Ref<Collider> B;
    bool Began = false;
    bool Trigger = false;
    /// Each side's velocity at the contact point as a collision began.
    glm::vec3 VelocityA{0.0f};
    glm::vec3 VelocityB{0.0f};
};

/// Records contacts from inside the simulation; never calls game code.
class ContactRecorder final : public b2ContactListener {
public:
    explicit ContactRecorder(std::vector<ContactEvent>& events)
        : _events(&events) {}

    void BeginContact(b2Contact* contact) override { Record(contact, true); }
    void EndContact(b2Contact* contact) override { Record(contact, false); }

private:
    void Record(b2Contact* contact, bool began) {
        b2Fixture* a = contact->GetFixtureA();
        b2Fixture* b = contact->GetFixtureB();
        ContactEvent event;
        event.A = ColliderOf(a);
        event.B = ColliderOf(b);
        event.Began = began;
        event.Trigger = a->IsSensor() || b->IsSensor();
        if (began && !event.Trigger) {
            b2WorldManifold manifold;
            contact->GetWorldManifold(&manifold);
            int count = contact->GetManifold()->pointCount;
            b2Vec2 point(0.0f, 0.0f);
            for (int i = 0; i < count; ++i) {
                point += manifold.points[i];
            }
            point = count > 0 ? (1.0f / static_cast<float>(count)) * point
                              : 0.5f * (a->GetBody()->GetWorldCenter() + b->GetBody()->GetWorldCenter());
            event.VelocityA = FromSimulation(a->GetBody()->GetLinearVelocityFromWorldPoint(point));
            event.VelocityB = FromSimulation(b->GetBody()->GetLinearVelocityFromWorldPoint(point));
        }
        _events->push_back(std::move(event));
    }

    std::vector<ContactEvent>* _events;
};

template <class T>
void Compact(std::vector<T*>& list) {
    std::erase(list, nullptr);
}

template <class T>
void Remove(std::vector<T*>& list, T* item) {
    // Left as a hole while a step walks the list; holes are compacted when it starts.
    auto it = std::find(list.begin(), list.end(), item);
    if (it != list.end()) {
        *it = nullptr;
    }
}

template <class T>
void JoinExisting(GameObject& object, PhysicsWorld& physics, void (*join)(T&, PhysicsWorld&)) {
    for (T* component : object.GetComponentsInChildren<T>()) {
        if (component->IsActiveAndEnabled()) {
            join(*component, physics);
        }
    }
}

} // namespace

struct PhysicsWorld::Impl {
    Impl()
        : Simulation(b2Vec2(0.0f, 0.0f))
        , Recorder(Events) {
        Simulation.SetContactListener(&Recorder);
        Simulation.SetAllowSleeping(true);
    }
    ~Impl() { Simulation.SetContactListener(nullptr); }

    std::vector<ContactEvent> Events;
    /// The events being delivered (kept to reuse its storage).
    std::vector<ContactEvent> Delivering;
    b2World Simulation;
    ContactRecorder Recorder;
    std::vector<Rigidbody*> Bodies;
    std::vector<Collider*> Colliders;
    std::vector<HingeJoint*> Joints;
    bool TopologyChanged = false;
    /// Behaviours of one receiving object, gathered before any of them is called.
    std::vector<Ref<Behaviour>> Receivers;
};

PhysicsWorld::PhysicsWorld(World& world)
    : _world(world)
    , _impl(std::make_unique<Impl>()) {
    world.Context().PhysicsWorlds().push_back(this);
    _hook = world.AddFrameHook(FramePhase::FixedStep,
                               [this] { Step(static_cast<float>(_world.GetTime().FixedDeltaTime)); });
    // Components that became active before this world existed join now, in hierarchy order.
    for (Scene* scene : {&world.PersistentScene(), &world.ActiveScene()}) {
        for (const auto& root : scene->Roots()) {
            JoinExisting<Rigidbody>(*root, *this, [](Rigidbody& body, PhysicsWorld& physics) {
                physics.Join(body);
                body.CreateBody(physics);
            });
            JoinExisting<Collider>(*root, *this, [](Collider& collider, PhysicsWorld& physics) {
                physics.Join(collider);
                collider._dirty = true;
            });
            JoinExisting<HingeJoint>(*root, *this,
                                     [](HingeJoint& joint, PhysicsWorld& physics) { physics.Join(joint); });
        }
    }
}

PhysicsWorld::~PhysicsWorld() {
    _world.RemoveFrameHook(_hook);
    // The simulation goes as a whole; the components forget their parts of it.
    for (Rigidbody* body : _impl->Bodies) {
        if (body) {
            body->_body = nullptr;
            body->_physics = nullptr;
        }
    }
    for (HingeJoint* joint : _impl->Joints) {
        if (joint) {
            joint->_joint = nullptr;
            joint->_physics = nullptr;
        }
    }
    for (Collider* collider : _impl->Colliders) {
        if (collider) {
            collider->_fixture = nullptr;
            collider->_ownBody = nullptr;
            collider->_attachedTo = nullptr;
            collider->_physics = nullptr;
        }
    }
    std::erase(_world.Context().PhysicsWorlds(), this);
}

PhysicsWorld* PhysicsWorld::Current() {
    World* world = World::TryCurrent();
    if (!world) {
        return nullptr;
    }
    // A context may hold physics worlds of several engine worlds (tests run one beside another).
    auto& alive = world->Context().PhysicsWorlds();
    for (auto it = alive.rbegin(); it != alive.rend(); ++it) {
        if (&(*it)->_world == world) {
            return *it;
        }
    }
    return nullptr;
}

b2World& PhysicsWorld::Simulation() {
    return _impl->Simulation;
}

namespace {

/// Keeps the nearest solid fixture that is not on `Ignore`.
class NearestSolid final : public b2RayCastCallback {
public:
    const b2Body* Ignore = nullptr;
    b2Fixture* Fixture = nullptr;
    b2Vec2 Point{0.0f, 0.0f};
    b2Vec2 Normal{0.0f, 0.0f};
    float Fraction = 1.0f;

    float ReportFixture(b2Fixture* fixture, const b2Vec2& point, const b2Vec2& normal,
                        float fraction) override {
        if (fixture->IsSensor()) {
            return -1.0f;
        }
        if (Ignore && fixture->GetBody() == Ignore) {
            return -1.0f;
        }
        Fixture = fixture;
        Point = point;
        Normal = normal;
        Fraction = fraction;
        // Only what is nearer than this one matters from here on.
        return fraction;
    }
};

/// Stops at the first fixture of a body other than `Ignore` whose broad-phase box it is asked
/// about.
class AnyOtherFixture final : public b2QueryCallback {
public:
    const b2Body* Ignore = nullptr;
    bool Found = false;

    bool ReportFixture(b2Fixture* fixture) override {
        if (Ignore && fixture->GetBody() == Ignore) {
            return true;
        }
        Found = true;
        return false;
    }
};

} // namespace

bool PhysicsWorld::MayHitInside(glm::vec2 min, glm::vec2 max, const Rigidbody* ignore) const {
    b2AABB box;
    box.lowerBound.Set(min.x, min.y);
    box.upperBound.Set(max.x, max.y);
    AnyOtherFixture query;
    query.Ignore = ignore ? ignore->_body : nullptr;
    _impl->Simulation.QueryAABB(&query, box);
    return query.Found;
}

bool PhysicsWorld::Raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance, RaycastHit& hit,
                           const Rigidbody* ignore) const {
    float length = std::sqrt(direction.x * direction.x + direction.z * direction.z);
    if (!(length > 0.0f) || !(maxDistance > 0.0f) || !std::isfinite(length) || !std::isfinite(maxDistance)) {
        return false;
    }
    b2Vec2 from(origin.x, origin.z);
    b2Vec2 to = from + (maxDistance / length) * b2Vec2(direction.x, direction.z);
    NearestSolid nearest;
    nearest.Ignore = ignore ? ignore->_body : nullptr;
    _impl->Simulation.RayCast(&nearest, from, to);
    if (!nearest.Fixture) {
        return false;
    }
    hit.Hit = ColliderOf(nearest.Fixture);
    hit.Point = FromSimulation(nearest.Point);
    hit.Normal = FromSimulation(nearest.Normal);
    hit.Distance = nearest.Fraction * maxDistance;
    return true;
}

int PhysicsWorld::BodyCount() const {
    return _impl->Simulation.GetBodyCount();
}

int PhysicsWorld::TouchingContactCount() const {
    int count = 0;
    for (const b2Contact* c = _impl->Simulation.GetContactList(); c; c = c->GetNext()) {
        count += c->IsTouching() ? 1 : 0;
    }
    return count;
}

void PhysicsWorld::Join(Rigidbody& body) {
    if (body._physics == this) {
        return;
    }
    if (body._physics) {
        throw std::logic_error("Rigidbody on '" + body.Name() + "' already belongs to another physics world");
    }
    body._physics = this;
    _impl->Bodies.push_back(&body);
}

void PhysicsWorld::Leave(Rigidbody& body) {
    Remove(_impl->Bodies, &body);
    body._physics = nullptr;
    _impl->TopologyChanged = true;
}

void PhysicsWorld::Join(Collider& collider) {
    if (collider._physics == this) {
        return;
    }
    if (collider._physics) {
        throw std::logic_error("Collider on '" + collider.Name() +
                               "' already belongs to another physics world");
    }
    collider._physics = this;
    _impl->Colliders.push_back(&collider);
    _impl->TopologyChanged = true;
}

void PhysicsWorld::Leave(Collider& collider) {
    Remove(_impl->Colliders, &collider);
    collider._physics = nullptr;
}

void PhysicsWorld::Join(HingeJoint& joint) {
    if (joint._physics == this) {
        return;
    }
    if (joint._physics) {
        throw std::logic_error("HingeJoint on '" + joint.Name() +
                               "' already belongs to another physics world");
    }
    joint._physics = this;
    _impl->Joints.push_back(&joint);
}

void PhysicsWorld::Leave(HingeJoint& joint) {
    Remove(_impl->Joints, &joint);
    joint._physics = nullptr;
}

void PhysicsWorld::DropJointsOf(const Rigidbody& body) {
    for (HingeJoint* joint : _impl->Joints) {
        if (joint && joint->_joint &&
            (joint->_joint->GetBodyA() == body._body || joint->_joint->GetBodyB() == body._body)) {
            joint->Drop();
        }
    }
}

void PhysicsWorld::MarkTopologyChanged() {
    _impl->TopologyChanged = true;
}

// The step -------------------------------------------------------------------------------------

void PhysicsWorld::Step(float seconds) {
    Compact(_impl->Bodies);
    Compact(_impl->Colliders);
    Compact(_impl->Joints);
    RebuildColliders();
    BuildJoints();
    SyncFromTransforms();
    RunBeforeStep(seconds);
    _impl->Simulation.Step(seconds, VELOCITY_ITERATIONS, POSITION_ITERATIONS);
    WriteBackPoses();
    DeliverContacts();
}

void PhysicsWorld::RebuildColliders() {
    bool topology = _impl->TopologyChanged;
    _impl->TopologyChanged = false;
    for (Collider* collider : _impl->Colliders) {
        if (collider->_dirty || (topology && collider->AttachmentChanged())) {
            collider->Build();
        }
    }
}

void PhysicsWorld::BuildJoints() {
    for (HingeJoint* joint : _impl->Joints) {
        if (joint && !joint->_joint) {
            joint->Build(*this);
        }
    }
}

void PhysicsWorld::SyncFromTransforms() {
    for (Rigidbody* body : _impl->Bodies) {
        if (body->_body) {
            body->SyncFromTransform();
        }
    }
    for (Collider* collider : _impl->Colliders) {
        collider->SyncOwnBodyFromTransform();
    }
}

void PhysicsWorld::RunBeforeStep(float seconds) {
    // Indexed: a listener may enable bodies (appended, they wait for the next step) or disable
    // them (left as holes).
    auto& bodies = _impl->Bodies;
    for (size_t i = 0, n = bodies.size(); i < n; ++i) {
        if (Rigidbody* body = bodies[i]; body && body->_body) {
            body->BeforeStep.Invoke(seconds);
        }
    }
}

void PhysicsWorld::WriteBackPoses() {
    for (Rigidbody* body : _impl->Bodies) {
        if (body && body->_body) {
            body->WriteBackPose();
        }
    }
    // A body under another one (the rear half of an articulated bus under its front) was carried
    // along when its parent's pose was written: it goes back to where its own body is.
    for (Rigidbody* body : _impl->Bodies) {
        if (body && body->_body) {
            body->KeepOwnPose();
        }
    }
}

namespace {

/// Calls `call` on every enabled behaviour of `object`, each checked just before its call: one
/// destroyed, disabled or deactivated by an earlier call is skipped.
template <class F>
void CallBehaviours(GameObject& object, std::vector<Ref<Behaviour>>& scratch, F&& call) {
    scratch.clear();
    for (const auto& component : object.Components()) {
        if (auto* behaviour = dynamic_cast<Behaviour*>(component.get());
            behaviour && behaviour->IsActiveAndEnabled()) {
            scratch.emplace_back(behaviour);
        }
    }
    for (const Ref<Behaviour>& ref : scratch) {
        Behaviour* behaviour = ref.Get();
        if (behaviour && behaviour->IsActiveAndEnabled()) {
            // A failing contact call is that component's fault: logged, and the others still hear.
            // Broken data ends the frame instead, as it does in Start or Update.
            try {
                call(*behaviour);
            } catch (const AssetError&) {
                throw;
            } catch (const std::exception& e) {
                Log::Error(std::string(behaviour->TypeName()) + " contact call failed on " +
                           behaviour->GetGameObject().Path() + ": " + e.what());
            }
        }
    }
}

/// Delivers one side of an event: to the receiver collider's object and, if different, to its
/// rigid body's object, describing `other`.
void DeliverSide(Collider& self, Collider& other, const ContactEvent& event, bool selfIsA,
                 std::vector<Ref<Behaviour>>& scratch) {
    Ref<GameObject> receivers[2];
    receivers[0] = &self.GetGameObject();
    if (Rigidbody* body = self.AttachedRigidbody(); body && &body->GetGameObject() != &self.GetGameObject()) {
        receivers[1] = &body->GetGameObject();
    }
    Ref<Collider> otherRef(other);
    for (const Ref<GameObject>& receiver : receivers) {
        GameObject* object = receiver.Get();
        Collider* otherCollider = otherRef.Get();
        if (!object || !otherCollider) {
            continue;
        }
        Rigidbody* otherBody = otherCollider->AttachedRigidbody();
        if (event.Trigger) {
            TriggerContact contact{otherCollider, otherBody,
                                   otherBody ? &otherBody->GetGameObject() : nullptr};
            if (event.Began) {
                CallBehaviours(*object, scratch, [&](Behaviour& b) { b.OnTriggerEnter(contact); });
            } else {
                CallBehaviours(*object, scratch, [&](Behaviour& b) { b.OnTriggerExit(contact); });
            }
        } else if (event.Began) {
            CollisionContact contact;
            contact.Other = otherCollider;
            contact.OtherBody = otherBody;
            contact.OtherObject = otherBody ? &otherBody->GetGameObject() : &otherCollider->GetGameObject();
            contact.RelativeVelocity =
                selfIsA ? event.VelocityB - event.VelocityA : event.VelocityA - event.VelocityB;
            CallBehaviours(*object, scratch, [&](Behaviour& b) { b.OnCollisionEnter(contact); });
        }
    }
}

} // namespace

void PhysicsWorld::DeliverContacts() {
    // Contacts ended by what the calls do (a receiver deactivating an object) are kept for the
    // next step, after this one's.
    std::vector<ContactEvent>& events = _impl->Delivering;
    events.swap(_impl->Events);
    for (const ContactEvent& event : events) {
        if (!event.Trigger && !event.Began) {
            continue;
        }
        if (Collider* a = event.A.Get(), *b = event.B.Get(); a && b) {
            DeliverSide(*a, *b, event, true, _impl->Receivers);
        }
        if (Collider* a = event.A.Get(), *b = event.B.Get(); a && b) {
            DeliverSide(*b, *a, event, false, _impl->Receivers);
        }
    }
    events.clear();
}

} // namespace Engine
