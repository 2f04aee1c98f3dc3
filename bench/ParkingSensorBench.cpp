#include "gameplay/vehicle/ParkingSensor.hpp"
#include "platform/engine/Clock.hpp"
#include "platform/engine/GameObject.hpp"
#include "platform/engine/World.hpp"
#include "platform/physics/BoxCollider.hpp"
#include "platform/physics/PhysicsWorld.hpp"
#include "platform/physics/Rigidbody.hpp"
#include "platform/vehicle/VehicleBody.hpp"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// One physics step (0.02 s) of a lot of 60 parked cars with the bus standing between two columns
// of them, 1.5 m short of a barrier: its parking sensor measuring (range 1) or not there at all
// (range 0). What the sensor's rays add to a fixed step.
void ParkingSensorStep(benchmark::State& state) {
    Engine::VirtualClock clock;
    Engine::World world(clock);
    Engine::PhysicsWorld physics(world);
    for (int i = 0; i < 60; ++i) {
        auto& car = world.CreateGameObject("Car" + std::to_string(i));
        car.GetTransform().SetPosition(
            {-30.0f + 6.0f * static_cast<float>(i % 10), 0.0f, -15.0f + 6.0f * static_cast<float>(i / 10)});
        car.AddComponent<Engine::BoxCollider>().SetSize({1.9f, 4.6f});
    }
    auto& barrier = world.CreateGameObject("Barrier");
    barrier.GetTransform().SetPosition({3.0f, 0.0f, -12.25f});
    barrier.AddComponent<Engine::BoxCollider>().SetSize({2.0f, 0.5f});
    auto& bus = world.CreateGameObject("Bus");
    bus.GetTransform().SetPosition({3.0f, 0.0f, -20.0f});
    auto& body = bus.AddComponent<Engine::Rigidbody>();
    body.SetMass(12000.0f);
    bus.AddComponent<Engine::BoxCollider>().SetSize({2.55f, 12.0f});
    bus.AddComponent<Engine::VehicleBody>();
    if (state.range(0) != 0) {
        auto& sensor = bus.AddComponent<Gameplay::Vehicle::ParkingSensor>();
        sensor.SetSize({2.55f, 12.0f});
    }
    for (int i = 0; i < 10; ++i) {
        clock.Advance(0.02);
        world.Step();
    }

    for (auto _ : state) {
        physics.Step(0.02f);
    }
    if (auto* sensor = bus.GetComponent<Gameplay::Vehicle::ParkingSensor>()) {
        if (!(sensor->Distance() < Gameplay::Vehicle::ParkingSensor::RANGE)) {
            state.SkipWithError("the sensor saw nothing");
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(ParkingSensorStep)->Arg(0)->Arg(1);

} // namespace
