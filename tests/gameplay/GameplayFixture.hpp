#pragma once

#include "core/EventManager.hpp"
#include "core/GameSettings.hpp"
#include "harness/WorldFixture.hpp"
#include "platform/assets/JsonFields.hpp"
#include "platform/assets/ObjectBuilder.hpp"
#include "platform/di/DiContainer.hpp"
#include "platform/engine/Color.hpp"
#include "platform/engine/GameObject.hpp"
#include "platform/physics/Collider.hpp"
#include "platform/physics/Contact.hpp"
#include "platform/physics/PhysicsWorld.hpp"
#include "platform/physics/Rigidbody.hpp"

#include <cmath>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <ostream>
#include <stdexcept>
#include <string>

namespace Engine {
inline void PrintTo(const Color& c, std::ostream* os) {
    *os << "(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ")";
}
} // namespace Engine

namespace GameplayTest {

/// A level-scene sandbox: a world on a virtual clock at 60 frames a second, game settings bound
/// in a container that injects every object built here, a count of the hub's `PlayerCollided`,
/// and physics on demand (tests that deliver contact calls by hand run without it).
class GameplayFixture : public Testing::WorldFixture {
protected:
    GameplayFixture() {
        container.BindInstance(settings);
        container.Start();
        Core::EventManager::Gameplay::PlayerCollided.SubscribeCallable(this, 0, [this] { ++playerCollided; });
    }
    ~GameplayFixture() override {
        Core::EventManager::Gameplay::PlayerCollided.UnsubscribeCallable(this, 0);
        physics.reset();
    }

    /// Simulates from now on: rigid bodies and colliders join, contacts are delivered.
    void StartPhysics() { physics = std::make_unique<Engine::PhysicsWorld>(world); }

    /// A live root object built from an object description, as a template is instantiated;
    /// its components are injected from `from` (the fixture's container by default).
    Engine::GameObject& Build(const std::string& description, const Engine::DiContainer* from = nullptr) {
        Engine::ObjectTemplate objectTemplate("test", "test.json", nlohmann::json::parse(description));
        const Engine::DiContainer& source = from ? *from : container;
        std::function<void(Engine::Component&)> injector = [&source](Engine::Component& c) {
            c.Inject(source);
        };
        return Engine::ObjectBuilder::Instantiate(world, objectTemplate, nullptr, nullptr, &injector);
    }

    void SetCooldown(double seconds) {
        nlohmann::json fields = {{"_collisionDetectionCooldown", seconds}};
        settings.LoadFields(Engine::JsonFields(fields, "settings/game.json"));
    }

    /// Whole frames covering `seconds` of play.
    void RunFor(double seconds) { Step(static_cast<int>(std::lround(seconds / FRAME))); }

    /// What a trigger is told when `collider` enters or leaves it (as the physics reports it).
    static Engine::TriggerContact TriggerBy(Engine::Collider& collider) {
        Engine::Rigidbody* body = collider.AttachedRigidbody();
        return {&collider, body, body ? &body->GetGameObject() : nullptr};
    }
    /// What an obstacle is told when `collider` hits it (as the physics reports it).
    static Engine::CollisionContact HitBy(Engine::Collider& collider) {
        Engine::Rigidbody* body = collider.AttachedRigidbody();
        Engine::CollisionContact contact;
        contact.Other = &collider;
        contact.OtherBody = body;
        contact.OtherObject = body ? &body->GetGameObject() : &collider.GetGameObject();
        return contact;
    }

    /// The first T on `object` or on its descendant at `path`; throws when there is none.
    template <class T>
    static T& Get(const Engine::GameObject& object, std::string_view path = {}) {
        const Engine::GameObject* at = &object;
        if (!path.empty()) {
            Engine::Transform* child = object.GetTransform().Find(path);
            if (!child) {
                throw std::logic_error("no object at " + std::string(path) + " under " + object.Name());
            }
            at = &child->GetGameObject();
        }
        T* component = at->GetComponent<T>();
        if (!component) {
            throw std::logic_error(std::string("no ") + T::TYPE_NAME + " on " + at->Name());
        }
        return *component;
    }

    Settings::GameSettings settings;
    Engine::DiContainer container;
    int playerCollided = 0;
    std::unique_ptr<Engine::PhysicsWorld> physics;
};

/// A 10 m bus heading +z from its origin: a dynamic body tagged `tag` with a nose and a tail
/// collider on child objects ("Nose", "Tail"), and its parking holder with the front point
/// ("Front") 5 m ahead. Without `body` the colliders stand alone; without `holder` the bus has
/// no parking holder.
struct BusOptions {
    std::string Name = "Bus";
    std::string Tag = "Player";
    bool Body = true;
    bool Holder = true;
};

inline std::string BusDescription(const BusOptions& o = {}) {
    std::string components;
    if (o.Body) {
        components += R"({"type":"Rigidbody","fields":{"Mass":1000,"FixedRotation":true}})";
    }
    if (o.Holder) {
        components += std::string(components.empty() ? "" : ",") +
                      R"({"type":"VehicleParkingHolder","fields":{"_carFront":"Front"}})";
    }
    return R"({"name":")" + o.Name + R"(","tag":")" + o.Tag + R"(","components":[)" + components + R"(],
      "children":[{"name":"Front","transform":{"position":[0,0,5]}},
                  {"name":"Nose","transform":{"position":[0,0,2.5]},
                   "components":[{"type":"BoxCollider","fields":{"Size":[2.5,5]}}]},
                  {"name":"Tail","transform":{"position":[0,0,-2.5]},
                   "components":[{"type":"BoxCollider","fields":{"Size":[2.5,5]}}]}]})";
}

} // namespace GameplayTest
