#include "daily/LotProof.hpp"

#include "autopilot/LevelScan.hpp"
#include "autopilot/Pilot.hpp"
#include "core/GameSettings.hpp"
#include "gameplay/LevelObject.hpp"
#include "platform/assets/AssetDatabase.hpp"
#include "platform/assets/ObjectBuilder.hpp"
#include "platform/assets/ObjectTemplate.hpp"
#include "platform/audio/AudioClip.hpp"
#include "platform/di/DiContainer.hpp"
#include "platform/engine/Behaviour.hpp"
#include "platform/engine/Clock.hpp"
#include "platform/engine/EngineContext.hpp"
#include "platform/engine/GameObject.hpp"
#include "platform/engine/Transform.hpp"
#include "platform/engine/World.hpp"
#include "platform/physics/Contact.hpp"
#include "platform/physics/PhysicsWorld.hpp"
#include "platform/physics/Rigidbody.hpp"
#include "platform/vehicle/MobileDriveInput.hpp"
#include "platform/vehicle/VehicleBody.hpp"

#include <cmath>
#include <filesystem>
#include <functional>

namespace Daily {
namespace {

constexpr double FRAME = 1.0 / 60.0;
/// Standing still, as the level's countdown counts it, m/s.
constexpr double STANDSTILL = 0.05;

/// Counts the solid contacts of the body it sits on.
class HitProbe final : public Engine::Behaviour {
    BUSBAY_COMPONENT(HitProbe)
public:
    explicit HitProbe(int& hits)
        : _hits(&hits) {}
    HitProbe()
        : _hits(nullptr) {}

protected:
    void OnCollisionEnter(const Engine::CollisionContact& contact) override {
        (void)contact;
        if (_hits) {
            ++*_hits;
        }
    }

private:
    int* _hits;
};

} // namespace

BusRun DriveLayout(const Engine::ObjectTemplate& layout, const Engine::ObjectTemplate& bus,
                   Engine::AssetDatabase& assets, double parkingSeconds) {
    BusRun run;
    Engine::VirtualClock clock;
    const std::filesystem::path sounds = Engine::AudioClip::GeneratedFolder();
    // A world with a context of its own: whatever else runs in the program is not touched. What
    // it logs still goes into the run's log, stamped as the run's lines are.
    Engine::EngineContext* caller = Engine::EngineContext::TryCurrent();
    Engine::World world(clock);
    if (caller) {
        world.Context().Logging().ForwardTo(&caller->Logging());
    }
    Engine::AssetDatabase::SetCurrent(&assets);
    // The bus's sounds are found where the caller's are.
    Engine::AudioClip::SetGeneratedFolder(sounds);
    Engine::PhysicsWorld physics(world);
    Settings::GameSettings settings;
    Engine::DiContainer container;
    container.BindInstance(settings);
    const std::function<void(Engine::Component&)> injector = [&container](Engine::Component& c) {
        c.Inject(container);
    };
    world.SetInjector(injector);

    Engine::GameObject& root = Engine::ObjectBuilder::Instantiate(world, layout, &assets, nullptr, &injector);
    Engine::Transform* spawn = root.GetTransform().Find("Spawn");
    auto& lot = root.AddComponent<Gameplay::LevelObject>();
    lot.SetSpawnPosition(spawn);
    if (!spawn || !lot.GetParkingPlace()) {
        run.Problem = "the lot has no spawn point or no bay";
        world.Shutdown();
        return run;
    }

    Engine::GameObject& busObject =
        Engine::ObjectBuilder::Instantiate(world, bus, &assets, nullptr, &injector);
    busObject.GetTransform().SetPosition(spawn->Position());
    busObject.GetTransform().SetRotation(spawn->Rotation());
    auto* body = busObject.GetComponent<Engine::VehicleBody>();
    if (!body) {
        run.Problem = "the bus template " + bus.Id() + " has no VehicleBody";
        world.Shutdown();
        return run;
    }
    for (Engine::Rigidbody* section : busObject.GetComponentsInChildren<Engine::Rigidbody>()) {
        section->GetGameObject().AddComponent<HitProbe>(run.Hits);
    }
    Engine::MobileDriveInput drive;
    body->SetDirectInput(&drive);

    std::string problem;
    std::optional<Autopilot::LevelGeometry> geometry = Autopilot::ScanLayout(*body, lot, {&root}, problem);
    if (!geometry) {
        run.Problem = problem;
        body->SetDirectInput(nullptr);
        world.Shutdown();
        return run;
    }
    Autopilot::Pilot pilot(std::move(*geometry));
    double played = 0.0;
    double countdown = parkingSeconds;
    const int frames = static_cast<int>(MAX_PROOF_SECONDS / FRAME);
    for (int frame = 0; frame < frames; ++frame) {
        const Autopilot::BusState state = Autopilot::ReadBus(*body, pilot.Level().RearAxle);
        const Autopilot::DriveKeys keys = pilot.Step(state, lot.CanBeParked(), FRAME);
        drive.Forward = keys.Throttle ? 1.0f : 0.0f;
        drive.Backward = keys.Brake ? 1.0f : 0.0f;
        drive.Steer = (keys.Right ? 1.0f : 0.0f) - (keys.Left ? 1.0f : 0.0f);
        clock.Advance(FRAME);
        world.Step();
        played += FRAME;
        if (run.Hits > 0) {
            run.Problem = "the bus hit something";
            break;
        }
        if (pilot.Failed()) {
            run.Problem = pilot.Problem();
            break;
        }
        if (lot.CanBeParked() && std::abs(body->ForwardSpeed()) <= STANDSTILL) {
            countdown -= FRAME;
            if (countdown <= 0.0) {
                run.Won = true;
                run.Seconds = played;
                break;
            }
        } else {
            countdown = parkingSeconds;
        }
    }
    run.Plans = pilot.Plans();
    if (!run.Won && run.Problem.empty()) {
        run.Problem = "not parked within the proof's time";
    }
    body->SetDirectInput(nullptr);
    world.Shutdown();
    return run;
}

} // namespace Daily
