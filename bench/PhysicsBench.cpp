#include "platform/engine/Clock.hpp"
#include "platform/engine/GameObject.hpp"
#include "platform/engine/World.hpp"
#include "platform/physics/BoxCollider.hpp"
#include "platform/physics/PhysicsWorld.hpp"
#include "platform/physics/Rigidbody.hpp"
#include "platform/vehicle/MobileDriveInput.hpp"
#include "platform/vehicle/VehicleBody.hpp"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// One physics step (0.02 s) of a parking lot: 60 static obstacles in rows, a bus driving circles
// at full throttle and lock through them, and state.range(0) loose crates it can shove about.
void PhysicsStepOfALot(benchmark::State& state) {
    Engine::VirtualClock clock;
    Engine::World world(clock);
    Engine::PhysicsWorld physics(world);
    for (int i = 0; i < 60; ++i) {
        auto& obstacle = world.CreateGameObject("Obstacle" + std::to_string(i));
        obstacle.GetTransform().SetPosition(
            {-30.0f + 6.0f * static_cast<float>(i % 10), 0.0f, -15.0f + 6.0f * static_cast<float>(i / 10)});
        obstacle.AddComponent<Engine::BoxCollider>().SetSize({2.0f, 4.5f});
    }
    for (int64_t i = 0; i < state.range(0); ++i) {
        auto& crate = world.CreateGameObject("Crate" + std::to_string(i));
        crate.GetTransform().SetPosition(
            {-27.0f + 3.0f * static_cast<float>(i % 20), 0.0f, -12.0f + 3.0f * static_cast<float>(i / 20)});
        crate.AddComponent<Engine::Rigidbody>().SetMass(40.0f);
        crate.AddComponent<Engine::BoxCollider>().SetSize({0.8f, 0.8f});
    }
    auto& bus = world.CreateGameObject("Bus");
    auto& body = bus.AddComponent<Engine::Rigidbody>();
    body.SetMass(12000.0f);
    bus.AddComponent<Engine::BoxCollider>().SetSize({2.55f, 12.0f});
    bus.AddComponent<Engine::VehicleBody>();
    Engine::MobileDriveInput drive;
    drive.Forward = 1.0f;
    drive.Steer = 1.0f;
    Engine::MobileDriveInput::VehicleSlot = &drive;
    // Settle: the bus gets going and the crates are found.
    for (int i = 0; i < 100; ++i) {
        physics.Step(0.02f);
    }

    for (auto _ : state) {
        physics.Step(0.02f);
    }
    Engine::MobileDriveInput::VehicleSlot = nullptr;
    benchmark::DoNotOptimize(body.Velocity());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(PhysicsStepOfALot)->Arg(0)->Arg(100);

} // namespace
