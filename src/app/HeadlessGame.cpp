#include "app/HeadlessGame.hpp"

#include "app/GameSession.hpp"
#include "app/ScriptHost.hpp"
#include "app/StopSignals.hpp"
#include "autopilot/Driver.hpp"
#include "platform/assets/AssetError.hpp"
#include "platform/engine/Clock.hpp"
#include "platform/engine/EngineContext.hpp"
#include "platform/engine/Log.hpp"
#include "platform/engine/SceneManager.hpp"
#include "platform/engine/World.hpp"
#include "platform/input/InputScript.hpp"
#include "platform/input/InputState.hpp"
#include "platform/input/ScriptPlayer.hpp"
#include "platform/prefs/PreferenceStore.hpp"
#include "platform/ui/UiSystem.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>

namespace App {
namespace {

constexpr double FRAME_TIME = 1.0 / 60.0;
/// A headless run with neither a script nor --seconds plays this long.
constexpr double DEFAULT_SECONDS = 10.0;
/// An autopilot run without --seconds ends after this much real game time at the latest.
constexpr double AUTOPILOT_SECONDS = 600.0;
/// And this long after its level has ended, so the result screen is up in the summary.
constexpr double AFTER_LEVEL_END = 1.0;

} // namespace

nlohmann::ordered_json RunSummary::ToJson() const {
    nlohmann::ordered_json j;
    j["scene"] = Scene;
    j["frames"] = Frames;
    // Whole milliseconds keep the line stable and readable.
    j["seconds"] = std::round(Seconds * 1000.0) / 1000.0;
    j["servicesReady"] = ServicesReady;
    j["screen"] = Screen ? nlohmann::ordered_json(*Screen) : nlohmann::ordered_json(nullptr);
    j["popups"] = Popups;
    j["paused"] = Paused;
    j["ads"] = {{"banner", AdBanner}, {"interstitialVisible", AdInterstitialVisible}, {"shown", AdsShown}};
    if (Level) {
        j["level"] = *Level;
        j["result"] = Result ? nlohmann::ordered_json(*Result) : nlohmann::ordered_json(nullptr);
        j["stars"] = Stars.value_or(0);
        j["time"] = std::round(Time.value_or(0.0) * 1000.0) / 1000.0;
    }
    j["saveErrors"] = SaveErrors;
    return j;
}

void FrameProfile::AddFrame(double seconds) {
    constexpr size_t STEPS = 10000;
    if (FrameTenthsOfMicroseconds.empty()) {
        FrameTenthsOfMicroseconds.assign(STEPS, 0);
    }
    double tenths = std::max(0.0, seconds * 1e7);
    size_t step = tenths >= static_cast<double>(STEPS - 1) ? STEPS - 1 : static_cast<size_t>(tenths);
    ++FrameTenthsOfMicroseconds[step];
    FrameSeconds += seconds;
    ++Frames;
}

void FrameProfile::Add(const FrameProfile& other) {
    Frames += other.Frames;
    FrameSeconds += other.FrameSeconds;
    PhysicsSeconds += other.PhysicsSeconds;
    GameSeconds += other.GameSeconds;
    if (FrameTenthsOfMicroseconds.size() < other.FrameTenthsOfMicroseconds.size()) {
        FrameTenthsOfMicroseconds.resize(other.FrameTenthsOfMicroseconds.size(), 0);
    }
    for (size_t i = 0; i < other.FrameTenthsOfMicroseconds.size(); ++i) {
        FrameTenthsOfMicroseconds[i] += other.FrameTenthsOfMicroseconds[i];
    }
}

double FrameProfile::MedianFrameSeconds() const {
    uint64_t counted = 0;
    for (uint32_t n : FrameTenthsOfMicroseconds) {
        counted += n;
    }
    uint64_t seen = 0;
    for (size_t i = 0; i < FrameTenthsOfMicroseconds.size(); ++i) {
        seen += FrameTenthsOfMicroseconds[i];
        if (counted > 0 && seen * 2 >= counted) {
            // The middle of the step.
            return (static_cast<double>(i) + 0.5) * 1e-7;
        }
    }
    return 0.0;
}

std::string FrameProfile::Describe() const {
    double frames = Frames > 0 ? static_cast<double>(Frames) : 1.0;
    double perFrame = FrameSeconds / frames * 1e6;
    double physics = PhysicsSeconds / frames * 1e6;
    double speed = FrameSeconds > 0.0 ? GameSeconds / FrameSeconds : 0.0;
    char line[256];
    std::snprintf(
        line, sizeof line,
        "profile: %llu frames, %.1f us per frame (physics %.1f us, the rest %.1f us), median %.1f us, "
        "%.0fx real time",
        static_cast<unsigned long long>(Frames), perFrame, physics, perFrame - physics,
        MedianFrameSeconds() * 1e6, speed);
    return line;
}

int RunHeadless(const Options& options) {
    RunSummary summary;
    FrameProfile profile;
    AutopilotReport autopilot;
    int code = PlayHeadless(options, summary, options.Profile ? &profile : nullptr, &autopilot);
    if (code == EXIT_DONE && options.Autopilot) {
        // Where the autopilot left the bus, for whoever reads why a level was not won.
        char where[160];
        std::snprintf(where, sizeof where,
                      "the bus stands at x %.1f, z %.1f, heading %.0f degrees after %d plan%s", autopilot.X,
                      autopilot.Z, autopilot.YawDegrees, autopilot.Plans, autopilot.Plans == 1 ? "" : "s");
        std::cerr << "busbay: autopilot: " << (autopilot.Problem ? *autopilot.Problem + "; " : "") << where
                  << "\n";
    }
    // A run whose script gave up waiting, or that could not save, still tells what it did.
    if (code == EXIT_DONE || code == EXIT_GAVE_UP || summary.SaveErrors > 0) {
        if (options.Profile) {
            std::cerr << profile.Describe() << std::endl;
        }
        std::cout << summary.ToJson().dump() << std::endl;
    }
    return code;
}

namespace {

using ProfileClock = std::chrono::steady_clock;

/// Times the physics' fixed steps of each frame into a profile; without one it hands out no
/// hooks. Not copied: the hooks point at it.
class PhysicsStopwatch {
public:
    explicit PhysicsStopwatch(FrameProfile* profile)
        : _profile(profile) {}
    PhysicsStopwatch(const PhysicsStopwatch&) = delete;
    PhysicsStopwatch& operator=(const PhysicsStopwatch&) = delete;

    std::function<void()> BeforePhysics() {
        if (!_profile) {
            return {};
        }
        return [this] { _started = ProfileClock::now(); };
    }
    std::function<void()> AfterPhysics() {
        if (!_profile) {
            return {};
        }
        return [this] {
            _profile->PhysicsSeconds += std::chrono::duration<double>(ProfileClock::now() - _started).count();
        };
    }

private:
    FrameProfile* _profile;
    ProfileClock::time_point _started;
};

/// What gives each frame its input: the script, or the autopilot; and when the scene it drives
/// was loaded. Not copied: the world's input hook points at it.
struct RunDrivers {
    RunDrivers(GameSession& session, const Engine::InputScript& script, bool autopilot)
        : Host(session.World(), session.Input(), session.Prefs())
        , Player(script, Host) {
        Host.SetAds(&session.Ads());
        if (autopilot) {
            Driver.emplace(session.World(), session.Input());
        }
    }
    RunDrivers(const RunDrivers&) = delete;
    RunDrivers& operator=(const RunDrivers&) = delete;

    /// The frame's input, given before the interface takes it.
    void Step(GameSession& session) {
        Engine::World& world = session.World();
        Player.Step(world.GetTime().RealTime);
        if (!world.Scenes().IsLoading() && world.Scenes().ActiveBuildIndex() != LoadedScene) {
            LoadedScene = world.Scenes().ActiveBuildIndex();
            LoadedAt = world.GetTime().RealTime;
        }
        if (Driver) {
            bool known = Driver->LevelStart().has_value();
            Driver->Step();
            if (!known && Driver->LevelStart()) {
                LevelLoadedAt = LoadedAt;
            }
        }
        session.Ui().ProcessInput();
    }

    ScriptHost Host;
    Engine::ScriptPlayer Player;
    std::optional<Autopilot::Driver> Driver;
    /// The active scene when it last finished loading, and when, as a script's wait-scene sees
    /// it; and when the scene the autopilot first drove had finished loading.
    int LoadedScene = -1;
    double LoadedAt = 0.0;
    double LevelLoadedAt = 0.0;
};

/// Sets the game going headless: the drivers give each frame its input, then the interface
/// takes it; nothing shows the interface, so it is laid out and takes its events, unpainted.
void StartHeadless(GameSession& session, RunDrivers& drivers, const std::optional<LevelChoice>& choice) {
    session.World().AddFrameHook(Engine::FramePhase::Input, [&session, &drivers] { drivers.Step(session); });
    session.Ui().SetPainted(false);
    session.Start(choice);
}

/// Steps frames until the run ends: a stop signal, its time, a quit, the script's end or a wait
/// that gave up, the autopilot giving up or the level over a while. Returns when the level
/// ended, as the autopilot saw it (none while it runs, and without the autopilot).
std::optional<double> PlayFrames(const Options& options, Engine::VirtualClock& clock, GameSession& session,
                                 RunDrivers& drivers, FrameProfile* profile) {
    Engine::World& world = session.World();
    const double limit = options.Seconds.value_or(
        options.Script ? 0.0 : (options.Autopilot ? AUTOPILOT_SECONDS : DEFAULT_SECONDS));
    const bool limited = options.Seconds.has_value() || !options.Script;
    std::optional<double> levelEnd;
    while (true) {
        // Before each frame, so a signal that came during start-up ends the run right after it.
        if (StopSignals::Requested()) {
            Engine::Log::Info(std::string("Stopping on ") + StopSignals::Name());
            break;
        }
        if (limited && world.GetTime().RealTime + 1e-9 >= limit) {
            break;
        }
        clock.Advance(FRAME_TIME);
        if (profile && profile->AroundFrame) {
            profile->AroundFrame(true);
        }
        auto frameStarted = ProfileClock::now();
        world.Step();
        if (profile) {
            auto frameEnded = ProfileClock::now();
            if (profile->AroundFrame) {
                profile->AroundFrame(false);
            }
            profile->AddFrame(std::chrono::duration<double>(frameEnded - frameStarted).count());
            profile->GameSeconds += FRAME_TIME;
        }
        if (world.IsQuitRequested() || (options.Script && drivers.Player.Finished()) ||
            drivers.Player.GaveUp()) {
            break;
        }
        if (const std::optional<Autopilot::Driver>& driver = drivers.Driver) {
            if (!levelEnd && world.GetTime().FrameCount % 15 == 0 && session.Summary().Result) {
                levelEnd = world.GetTime().RealTime;
            }
            if (driver->Failed() || (levelEnd && world.GetTime().RealTime >= *levelEnd + AFTER_LEVEL_END)) {
                break;
            }
        }
    }
    return levelEnd;
}

/// What the autopilot did, for the report after the run and for `plan`.
void ReportAutopilot(const RunDrivers& drivers, std::optional<double> levelEnd, AutopilotReport& report) {
    const Autopilot::Driver& driver = *drivers.Driver;
    const Autopilot::Pose& at = driver.BusPose();
    if (driver.Failed()) {
        report.Problem = driver.Problem();
    }
    report.Plans = driver.Plans();
    report.X = at.X;
    report.Z = at.Y;
    report.YawDegrees = Autopilot::YawOfHeading(at.Theta) * 180.0 / Autopilot::PI;
    for (const Autopilot::KeyChange& c : driver.KeyChanges()) {
        report.Changes.push_back({c.Time, Engine::KeyName(c.KeyName), c.Down});
    }
    report.LevelStart = drivers.LevelLoadedAt;
    report.LevelScene = driver.LevelScene();
    report.LevelEnd = levelEnd;
    report.Geometry = driver.Level();
    report.FirstStart = driver.FirstStart();
}

/// Ends the run in order: the wait that gave up told, the summary taken, the game ended (its
/// writes count too). Returns the run's exit code.
int EndHeadless(GameSession& session, const RunDrivers& drivers, RunSummary& summary) {
    int code = EXIT_DONE;
    if (drivers.Player.GaveUp()) {
        std::cerr << drivers.Player.GiveUpMessage() << "\n";
        code = EXIT_GAVE_UP;
    }
    summary = session.Summary();
    session.End();
    summary.SaveErrors = session.SaveErrors();
    if (summary.SaveErrors > 0) {
        code = EXIT_BROKEN_DATA;
    }
    return code;
}

/// One headless game from its start to its end, as PlayHeadless describes; throws what stops it.
int PlaySession(const Options& options, Engine::VirtualClock& clock, const Engine::InputScript& script,
                RunSummary& summary, FrameProfile* profile, AutopilotReport* autopilot) {
    PhysicsStopwatch physics(profile);
    GameSession session(options, clock, physics.BeforePhysics(), physics.AfterPhysics());
    std::string problem;
    std::optional<LevelChoice> choice = session.ChooseLevel(options, problem);
    if (!choice) {
        std::cerr << "busbay: " << problem << "\n";
        Engine::Log::CloseFile();
        return EXIT_BAD_USAGE;
    }
    RunDrivers drivers(session, script, options.Autopilot);
    StartHeadless(session, drivers, choice);
    std::optional<double> levelEnd = PlayFrames(options, clock, session, drivers, profile);
    // From here on the run ends in order, whatever signal comes.
    StopSignals::BeginShutdown();
    if (drivers.Driver && autopilot) {
        ReportAutopilot(drivers, levelEnd, *autopilot);
    }
    return EndHeadless(session, drivers, summary);
}

} // namespace

int PlayHeadless(const Options& options, RunSummary& summary, FrameProfile* profile,
                 AutopilotReport* autopilot) {
    // The run's engine context, unless the caller made one: its log gets the run's lines from
    // the first one on, stamped with the run's clock, so runs log the same bytes.
    auto context = Engine::EngineContext::TryCurrent() ? nullptr : std::make_unique<Engine::EngineContext>();
    Engine::VirtualClock clock;
    Engine::LogClockScope logClock(clock);
    Engine::InputScript script;
    if (int code = BeginRun(options, script); code != 0) {
        return code;
    }
    int code = EXIT_DONE;
    try {
        code = PlaySession(options, clock, script, summary, profile, autopilot);
    } catch (const Engine::ScriptError& e) {
        std::cerr << e.what() << "\n";
        code = EXIT_BAD_USAGE;
    } catch (const Engine::AssetError& e) {
        Engine::Log::Error(std::string("The game stopped on broken data: ") + e.what());
        code = EXIT_BROKEN_DATA;
    } catch (const std::exception& e) {
        Engine::Log::Error(std::string("The game stopped: ") + e.what());
        code = EXIT_BROKEN_DATA;
    }
    Engine::Log::CloseFile();
    return code;
}

} // namespace App
