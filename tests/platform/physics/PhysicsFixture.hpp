#pragma once

#include "harness/WorldFixture.hpp"
#include "platform/engine/Behaviour.hpp"
#include "platform/engine/GameObject.hpp"
#include "platform/physics/BoxCollider.hpp"
#include "platform/physics/CircleCollider.hpp"
#include "platform/physics/Collider.hpp"
#include "platform/physics/Contact.hpp"
#include "platform/physics/PhysicsWorld.hpp"
#include "platform/physics/Rigidbody.hpp"

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace PhysicsTest {

using CallLog = std::vector<std::string>;

/// Records the contact calls it receives as "<label>:<Call>:<other collider's object>", and can
/// run an action after recording each one.
class ContactProbe final : public Engine::Behaviour {
    BUSBAY_COMPONENT(ContactProbe)
public:
    ContactProbe(CallLog& log, std::string label)
        : _log(&log)
        , _label(std::move(label)) {}

    std::function<void()> AfterCall;
    Engine::TriggerContact LastTrigger;
    Engine::CollisionContact LastCollision;

    void OnTriggerEnter(const Engine::TriggerContact& c) override {
        LastTrigger = c;
        Record("Enter", c.Other);
    }
    void OnTriggerExit(const Engine::TriggerContact& c) override {
        LastTrigger = c;
        Record("Exit", c.Other);
    }
    void OnCollisionEnter(const Engine::CollisionContact& c) override {
        LastCollision = c;
        Record("Hit", c.Other);
    }

private:
    void Record(const char* call, Engine::Collider* other) {
        _log->push_back(_label + ":" + call + ":" + other->Name());
        if (AfterCall) {
            AfterCall();
        }
    }

    CallLog* _log;
    std::string _label;
};

/// A world on a virtual clock with its physics, and helpers to build bodies and run time.
class PhysicsFixture : public Testing::WorldFixture {
protected:
    /// An object at a position (metres) and yaw (degrees): world ones for a root, local ones
    /// under `parent`.
    Engine::GameObject& Make(std::string name, glm::vec3 position = {}, float yaw = 0.0f,
                             Engine::GameObject* parent = nullptr) {
        auto& object = world.CreateGameObject(std::move(name), parent ? &parent->GetTransform() : nullptr);
        object.GetTransform().SetLocalPosition(position);
        object.GetTransform().SetLocalEulerAngles({0.0f, yaw, 0.0f});
        return object;
    }

    Engine::Rigidbody& AddBody(Engine::GameObject& object, float mass = 1.0f,
                               Engine::BodyType type = Engine::BodyType::Dynamic) {
        auto& body = object.AddComponent<Engine::Rigidbody>();
        body.SetType(type);
        body.SetMass(mass);
        return body;
    }

    Engine::BoxCollider& AddBox(Engine::GameObject& object, glm::vec2 size, bool trigger = false) {
        auto& box = object.AddComponent<Engine::BoxCollider>();
        box.SetSize(size);
        box.SetIsTrigger(trigger);
        return box;
    }

    ContactProbe& AddProbe(Engine::GameObject& object, std::string label = {}) {
        return object.AddComponent<ContactProbe>(calls, label.empty() ? object.Name() : std::move(label));
    }

    /// Runs `steps` frames of exactly one fixed step (0.02 s) each.
    void Tick(int steps = 1) {
        for (int i = 0; i < steps; ++i) {
            clock.Advance(0.02);
            world.Step();
        }
    }

    /// Runs whole frames (of 1/60 s) covering `seconds` of play.
    void RunFor(double seconds) { Step(static_cast<int>(std::lround(seconds / FRAME))); }

    /// Keeps applying `force` (N) to `body` at every step from now on.
    void Push(Engine::Rigidbody& body, glm::vec3 force) {
        body.BeforeStep.Add([&body, force](float) { body.AddForce(force); });
    }

    CallLog Take() { return std::exchange(calls, {}); }

    CallLog calls;
    Engine::PhysicsWorld physics{world};
};

} // namespace PhysicsTest
