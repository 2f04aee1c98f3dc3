/*
 * Plays one lot with one bus under the autopilot, in a private world, and reports whether the bus
 * parks without a touch. Build makes the world, the lot, the bus and the pilot in that order; Play
 * makes that world current and repeats Step until its frames are used up or the run is over. All
 * state sits in Run, so it survives between calls. Finish is the one place that sets Over, whether
 * the run was won, lost or could not be built.
 */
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
#include <memory>
#include <optional>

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
    // Points at the run's Outcome.Hits, shared by all probes of the bus. The world is shut down
    // before Run is freed, so the counter outlasts them.
    int* _hits;
};

} // namespace

/// The run's own world and everything in it, kept between the slices.
struct LayoutDrive::Run {
    // Members are destroyed in reverse order: the physics before the world it was made with, and
    // this clock after both.
    Engine::VirtualClock Clock;
    /// A world with a context of its own: whatever else runs in the program is not touched.
    std::unique_ptr<Engine::World> World;
    std::unique_ptr<Engine::PhysicsWorld> Physics;
    Settings::GameSettings Settings;
    Engine::DiContainer Container;
    // Kept here because the world and the object builder are handed this very function, which
    // refers back to the run's container.
    std::function<void(Engine::Component&)> Injector;
    Gameplay::LevelObject* Lot = nullptr;
    Engine::VehicleBody* Body = nullptr;
    // The body reads its input through a pointer to this, so it must stay in place until Finish
    // unhooks it.
    Engine::MobileDriveInput Drive;
    std::optional<Autopilot::Pilot> Pilot;
    double ParkingSeconds = 0.0;
    // Seconds still to stand in the bay, refilled whenever the bus moves or leaves it.
    double Countdown = 0.0;
    double Played = 0.0;
    int Frame = 0;
    bool Over = false;
    BusRun Outcome;

    /// Ends the run with `problem` (none: as it stands).
    void Finish(std::string problem = {}) {
        if (!problem.empty()) {
            Outcome.Problem = std::move(problem);
        }
        // Build can end a run before there is a pilot or a body, hence the checks here and below.
        if (Pilot) {
            Outcome.Plans = Pilot->Plans();
        }
        // A loss that brought no reason is put down to the time limit; a win keeps its problem
        // empty.
        if (!Outcome.Won && Outcome.Problem.empty()) {
            Outcome.Problem = "not parked within the proof's time";
        }
        if (Body) {
            Body->SetDirectInput(nullptr);
        }
        Over = true;
    }

    /// One frame of the autopilot's drive.
    void Step() {
        // The pilot decides from the state the previous frame left; its keys take effect in the
        // world step below, and only then is the frame judged.
        const Autopilot::BusState state = Autopilot::ReadBus(*Body, Pilot->Level().RearAxle);
        const Autopilot::DriveKeys keys = Pilot->Step(state, Lot->CanBeParked(), FRAME);
        Drive.Forward = keys.Throttle ? 1.0f : 0.0f;
        Drive.Backward = keys.Brake ? 1.0f : 0.0f;
        // Right is +1 and left -1; both keys together cancel out to 0.
        Drive.Steer = (keys.Right ? 1.0f : 0.0f) - (keys.Left ? 1.0f : 0.0f);
        Clock.Advance(FRAME);
        World->Step();
        Played += FRAME;
        ++Frame;
        // Judged before the countdown, so a touch on the very frame that would complete the
        // parking still loses.
        if (Outcome.Hits > 0) {
            Finish("the bus hit something");
            return;
        }
        if (Pilot->Failed()) {
            Finish(Pilot->Problem());
            return;
        }
        // The absolute value keeps a bus rolling slowly backwards from passing as standing still.
        if (Lot->CanBeParked() && std::abs(Body->ForwardSpeed()) <= STANDSTILL) {
            Countdown -= FRAME;
            if (Countdown <= 0.0) {
                Outcome.Won = true;
                // Includes the countdown itself, not just the drive to the bay.
                Outcome.Seconds = Played;
                Finish();
                return;
            }
        } else {
            // The countdown must be stood through in one go: with 3 s to wait, 2 s in place and
            // then a twitch leave 3 s to go, not 1.
            Countdown = ParkingSeconds;
        }
        // 120 s at 1/60 s a frame makes 7200 frames. The win is checked first, so parking on the
        // last frame still counts.
        if (Frame >= static_cast<int>(MAX_PROOF_SECONDS / FRAME)) {
            Finish();
        }
    }
};

LayoutDrive::LayoutDrive(const Engine::ObjectTemplate& layout, const Engine::ObjectTemplate& bus,
                         Engine::AssetDatabase& assets, double parkingSeconds)
    : _run(std::make_unique<Run>()) {
    // A constructor that throws never gets its destructor run, so the half-built world has to be
    // shut down here.
    try {
        Build(layout, bus, assets, parkingSeconds);
    } catch (...) {
        // What was built goes in its own world, as the destructor would take it down.
        if (_run->World) {
            Engine::World::CurrentScope inRun(_run->World.get());
            _run->World->Shutdown();
            _run.reset();
        }
        throw;
    }
}

void LayoutDrive::Build(const Engine::ObjectTemplate& layout, const Engine::ObjectTemplate& bus,
                        Engine::AssetDatabase& assets, double parkingSeconds) {
    Run& run = *_run;
    run.ParkingSeconds = parkingSeconds;
    run.Countdown = parkingSeconds;
    // Read while the caller's context is still current; the run's own context is given the same
    // folder further down.
    const std::filesystem::path sounds = Engine::AudioClip::GeneratedFolder();
    // What the run's world logs still goes into the caller's log, stamped as its lines are.
    Engine::EngineContext* caller = Engine::EngineContext::TryCurrent();
    // The new world makes itself and its context current; the caller's are current again after.
    Engine::World::CurrentScope callers;
    run.World = std::make_unique<Engine::World>(run.Clock);
    Engine::World& world = *run.World;
    if (caller) {
        world.Context().Logging().ForwardTo(&caller->Logging());
    }
    Engine::AssetDatabase::SetCurrent(&assets);
    // The bus's sounds are found where the caller's are.
    Engine::AudioClip::SetGeneratedFolder(sounds);
    run.Physics = std::make_unique<Engine::PhysicsWorld>(world);
    // Bound before any object is built, since the injector fills components from this container.
    // These are fresh settings, not the player's.
    run.Container.BindInstance(run.Settings);
    run.Injector = [&run](Engine::Component& c) { c.Inject(run.Container); };
    world.SetInjector(run.Injector);

    Engine::GameObject& root =
        Engine::ObjectBuilder::Instantiate(world, layout, &assets, nullptr, &run.Injector);
    Engine::Transform* spawn = root.GetTransform().Find("Spawn");
    run.Lot = &root.AddComponent<Gameplay::LevelObject>();
    run.Lot->SetSpawnPosition(spawn);
    // Ends the run instead of throwing, so DailyLotMaker sees a lost run and goes on to the next
    // seed. Over is then set without a pilot, which is why Play must check it before stepping.
    if (!spawn || !run.Lot->GetParkingPlace()) {
        run.Finish("the lot has no spawn point or no bay");
        return;
    }

    Engine::GameObject& busObject =
        Engine::ObjectBuilder::Instantiate(world, bus, &assets, nullptr, &run.Injector);
    // Moved to the spawn point before the scan and the first frame, so the run starts from there.
    busObject.GetTransform().SetPosition(spawn->Position());
    busObject.GetTransform().SetRotation(spawn->Rotation());
    run.Body = busObject.GetComponent<Engine::VehicleBody>();
    if (!run.Body) {
        run.Finish("the bus template " + bus.Id() + " has no VehicleBody");
        return;
    }
    // A bus may have several rigid bodies, such as two halves; each gets a probe, and all add to
    // one count.
    for (Engine::Rigidbody* section : busObject.GetComponentsInChildren<Engine::Rigidbody>()) {
        section->GetGameObject().AddComponent<HitProbe>(run.Outcome.Hits);
    }
    run.Body->SetDirectInput(&run.Drive);

    std::string problem;
    // Only the lot's root is listed for scanning; the bus is passed separately as the body to be
    // driven.
    std::optional<Autopilot::LevelGeometry> geometry =
        Autopilot::ScanLayout(*run.Body, *run.Lot, {&root}, problem);
    if (!geometry) {
        run.Finish(problem);
        return;
    }
    run.Pilot.emplace(std::move(*geometry));
}

LayoutDrive::~LayoutDrive() {
    // Its objects go in its own world, as they came; the caller's world is current again after.
    Engine::World::CurrentScope inRun(_run->World.get());
    if (_run->World) {
        _run->World->Shutdown();
    }
    // Freed while `inRun` is still open, so the run's members are not torn down with the caller's
    // world current.
    _run.reset();
}

bool LayoutDrive::Play(int frames) {
    Run& run = *_run;
    if (run.Over) {
        return true;
    }
    Engine::World::CurrentScope inRun(run.World.get());
    // Stops within a slice as soon as the run ends, so the slice length can't add frames to the
    // result.
    for (int frame = 0; frame < frames && !run.Over; ++frame) {
        run.Step();
    }
    return run.Over;
}

bool LayoutDrive::Over() const {
    return _run->Over;
}

// Refers into the run, so a caller that needs it after this object is gone must copy it, as
// DriveLayout does by returning a value.
const BusRun& LayoutDrive::Result() const {
    return _run->Outcome;
}

BusRun DriveLayout(const Engine::ObjectTemplate& layout, const Engine::ObjectTemplate& bus,
                   Engine::AssetDatabase& assets, double parkingSeconds) {
    LayoutDrive drive(layout, bus, assets, parkingSeconds);
    // One call's allowance equals the longest run, so the first pass already finishes it.
    while (!drive.Play(static_cast<int>(MAX_PROOF_SECONDS / FRAME))) {
    }
    return drive.Result();
}

} // namespace Daily
