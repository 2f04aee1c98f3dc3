#include "app/HeadlessGame.hpp"

#include "app/GameSession.hpp"
#include "app/ScriptHost.hpp"
#include "app/StopSignals.hpp"
#include "autopilot/Driver.hpp"
#include "platform/assets/AssetError.hpp"
#include "platform/engine/Clock.hpp"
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

int PlayHeadless(const Options& options, RunSummary& summary, FrameProfile* profile,
                 AutopilotReport* autopilot) {
    // The run's clock stamps its log lines from the first one on, so runs log the same bytes.
    Engine::VirtualClock clock;
    Engine::LogClockScope logClock(clock);
    Engine::InputScript script;
    if (int code = BeginRun(options, script); code != 0) {
        return code;
    }

    int code = EXIT_DONE;
    try {
        using ProfileClock = std::chrono::steady_clock;
        ProfileClock::time_point physicsStarted;
        std::function<void()> beforePhysics;
        std::function<void()> afterPhysics;
        if (profile) {
            beforePhysics = [&physicsStarted] { physicsStarted = ProfileClock::now(); };
            afterPhysics = [&physicsStarted, profile] {
                profile->PhysicsSeconds +=
                    std::chrono::duration<double>(ProfileClock::now() - physicsStarted).count();
            };
        }
        GameSession session(options, clock, beforePhysics, afterPhysics);
        std::string problem;
        std::optional<LevelChoice> choice = session.ChooseLevel(options, problem);
        if (!choice) {
            std::cerr << "busbay: " << problem << "\n";
            Engine::Log::CloseFile();
            return 2;
        }

        Engine::World& world = session.World();
        ScriptHost host(world, session.Input(), session.Prefs());
        host.SetAds(&session.Ads());
        Engine::ScriptPlayer player(script, host);
        std::optional<Autopilot::Driver> driver;
        if (options.Autopilot) {
            driver.emplace(world, session.Input());
        }
        // The interface takes the frame's input after the script (or the autopilot) has given it.
        // When the active scene last finished loading, as a script's wait-scene sees it.
        int loadedScene = -1;
        double loadedAt = 0.0;
        double levelLoadedAt = 0.0;
        world.AddFrameHook(Engine::FramePhase::Input, [&] {
            player.Step(world.GetTime().RealTime);
            if (!world.Scenes().IsLoading() && world.Scenes().ActiveBuildIndex() != loadedScene) {
                loadedScene = world.Scenes().ActiveBuildIndex();
                loadedAt = world.GetTime().RealTime;
            }
            if (driver) {
                bool known = driver->LevelStart().has_value();
                driver->Step();
                if (!known && driver->LevelStart()) {
                    levelLoadedAt = loadedAt;
                }
            }
            session.Ui().ProcessInput();
        });
        // Nothing shows the interface headless: it is laid out and takes its events, unpainted.
        session.Ui().SetPainted(false);
        session.Start(choice);

        double limit = options.Seconds.value_or(
            options.Script ? 0.0 : (options.Autopilot ? AUTOPILOT_SECONDS : DEFAULT_SECONDS));
        bool limited = options.Seconds.has_value() || !options.Script;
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
            auto frameStarted = ProfileClock::now();
            world.Step();
            if (profile) {
                profile->AddFrame(std::chrono::duration<double>(ProfileClock::now() - frameStarted).count());
                profile->GameSeconds += FRAME_TIME;
            }
            if (world.IsQuitRequested() || (options.Script && player.Finished()) || player.GaveUp()) {
                break;
            }
            if (driver) {
                if (!levelEnd && world.GetTime().FrameCount % 15 == 0 && session.Summary().Result) {
                    levelEnd = world.GetTime().RealTime;
                }
                if (driver->Failed() ||
                    (levelEnd && world.GetTime().RealTime >= *levelEnd + AFTER_LEVEL_END)) {
                    break;
                }
            }
        }
        // From here on the run ends in order, whatever signal comes.
        StopSignals::BeginShutdown();
        if (driver) {
            if (autopilot) {
                const Autopilot::Pose& at = driver->BusPose();
                if (driver->Failed()) {
                    autopilot->Problem = driver->Problem();
                }
                autopilot->Plans = driver->Plans();
                autopilot->X = at.X;
                autopilot->Z = at.Y;
                autopilot->YawDegrees = Autopilot::YawOfHeading(at.Theta) * 180.0 / Autopilot::PI;
                for (const Autopilot::KeyChange& c : driver->KeyChanges()) {
                    autopilot->Changes.push_back({c.Time, Engine::KeyName(c.KeyName), c.Down});
                }
                autopilot->LevelStart = levelLoadedAt;
                autopilot->LevelScene = driver->LevelScene();
                autopilot->LevelEnd = levelEnd;
                autopilot->Geometry = driver->Level();
                autopilot->FirstStart = driver->FirstStart();
            }
        }
        if (player.GaveUp()) {
            std::cerr << player.GiveUpMessage() << "\n";
            code = EXIT_GAVE_UP;
        }
        summary = session.Summary();
        // The end of the run writes too (the achievements): its failures count.
        session.End();
        summary.SaveErrors = session.SaveErrors();
        if (summary.SaveErrors > 0) {
            code = EXIT_BROKEN_DATA;
        }
    } catch (const Engine::ScriptError& e) {
        std::cerr << e.what() << "\n";
        Engine::Log::CloseFile();
        return 2;
    } catch (const Engine::AssetError& e) {
        Engine::Log::Error(std::string("The game stopped on broken data: ") + e.what());
        Engine::Log::CloseFile();
        return 1;
    } catch (const std::exception& e) {
        Engine::Log::Error(std::string("The game stopped: ") + e.what());
        Engine::Log::CloseFile();
        return 1;
    }
    Engine::Log::CloseFile();
    return code;
}

} // namespace App
