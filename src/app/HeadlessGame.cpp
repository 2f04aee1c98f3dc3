#include "app/HeadlessGame.hpp"

#include "core/EventManager.hpp"
#include "core/FloatVariable.hpp"
#include "core/GameManager.hpp"
#include "core/IntVariable.hpp"
#include "core/ServiceInitializer.hpp"
#include "core/VariableInstallId.hpp"
#include "core/installers/CollectionInstaller.hpp"
#include "core/installers/InstallerList.hpp"
#include "platform/assets/AssetDatabase.hpp"
#include "platform/assets/AssetError.hpp"
#include "platform/assets/Localization.hpp"
#include "platform/assets/ObjectBuilder.hpp"
#include "platform/di/DiContainer.hpp"
#include "platform/engine/Log.hpp"
#include "platform/engine/SceneManager.hpp"
#include "platform/engine/World.hpp"
#include "platform/input/Input.hpp"
#include "platform/input/InputScript.hpp"
#include "platform/input/InputState.hpp"
#include "platform/input/ScriptPlayer.hpp"
#include "platform/physics/PhysicsWorld.hpp"
#include "platform/prefs/PreferenceStore.hpp"
#include "progress/BusData.hpp"
#include "progress/LevelData.hpp"
#include "progress/LevelsSeasonData.hpp"
#include "progress/saving/SaveEncryptionSettings.hpp"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <set>
#include <sys/stat.h>

namespace App {
namespace {

constexpr double FRAME_TIME = 1.0 / 60.0;
/// A headless run with neither a script nor --seconds plays this long.
constexpr double DEFAULT_SECONDS = 10.0;

/// Feeds the script's actions into the engine.
class ScriptHost final : public Engine::IScriptHost {
public:
    ScriptHost(Engine::World& world, Engine::InputState& input, Engine::PreferenceStore& prefs)
        : _world(world)
        , _input(input)
        , _prefs(prefs) {
        _logSink = Engine::Log::AddSink(
            [this](Engine::LogLevel, std::string_view text) { _log.emplace_back(text); });
    }
    ~ScriptHost() override { Engine::Log::RemoveSink(_logSink); }

    void KeyDown(Engine::Key key) override { _input.KeyDown(key); }
    void KeyUp(Engine::Key key) override { _input.KeyUp(key); }
    void PointerPress(const std::string& path) override { Pointer(path, "press"); }
    void PointerRelease(const std::string& path) override { Pointer(path, "release"); }
    void Click(const std::string& path) override { Pointer(path, "click"); }
    void Focus(bool focused) override {
        _world.SetFocus(focused);
        if (!focused) {
            _prefs.Flush();
        }
    }
    void Quit() override { _world.RequestQuit(); }
    bool HasSceneLoaded(int buildIndex) const override {
        return !_world.Scenes().IsLoading() && _world.Scenes().ActiveBuildIndex() == buildIndex;
    }
    bool HasLogged(std::string_view text) const override {
        for (const auto& line : _log) {
            if (line.find(text) != std::string::npos) {
                return true;
            }
        }
        return false;
    }

private:
    void Pointer(const std::string& path, const char* what) {
        // Screens arrive later; until then a pointer action finds nothing to act on.
        Engine::Log::Error(std::string("script: can't ") + what + " '" + path + "': no such UI object");
    }

    Engine::World& _world;
    Engine::InputState& _input;
    Engine::PreferenceStore& _prefs;
    std::vector<std::string> _log;
    int _logSink;
};

/// The level and the bus a `--level` run asked for, from the catalogue.
struct LevelChoice {
    Data::LevelData* Level = nullptr;
    Data::BusData* Bus = nullptr;
};

/// Finds the level by its id in the catalogue's seasons and the bus by its index; on failure
/// says why in `problem`.
std::optional<LevelChoice> ChooseLevel(Engine::AssetDatabase& assets, const Options& options,
                                       std::string& problem) {
    auto& catalogue = assets.Get<Installers::CollectionInstaller>("installers/CollectionInstaller");
    LevelChoice choice;
    std::string known;
    for (Data::LevelsSeasonData* season : catalogue.LevelSeasons()) {
        for (Data::LevelData* level : season->Levels()) {
            known += (known.empty() ? "" : ", ") + level->SaveId();
            if (level->SaveId() == *options.Level && !choice.Level) {
                choice.Level = level;
            }
        }
    }
    if (!choice.Level) {
        problem = "no level '" + *options.Level + "'; the levels are " + known;
        return std::nullopt;
    }
    const auto& buses = catalogue.Buses();
    if (options.Bus < 0 || static_cast<size_t>(options.Bus) >= buses.size()) {
        if (buses.empty()) {
            problem = "no bus " + std::to_string(options.Bus) + "; the catalogue has no buses";
        } else {
            problem =
                "no bus " + std::to_string(options.Bus) + "; choose 0 to " + std::to_string(buses.size() - 1);
        }
        return std::nullopt;
    }
    choice.Bus = buses[static_cast<size_t>(options.Bus)];
    return choice;
}

/// Watches a level run for the summary.
class LevelWatch {
public:
    LevelWatch() {
        Core::EventManager::Gameplay::PlayerWon.SubscribeCallable(this, 0, [this] { Result = "won"; });
        Core::EventManager::Gameplay::PlayerLost.SubscribeCallable(this, 1, [this] { Result = "lost"; });
    }
    ~LevelWatch() {
        Core::EventManager::Gameplay::PlayerWon.UnsubscribeCallable(this, 0);
        Core::EventManager::Gameplay::PlayerLost.UnsubscribeCallable(this, 1);
    }
    LevelWatch(const LevelWatch&) = delete;
    LevelWatch& operator=(const LevelWatch&) = delete;

    std::optional<std::string> Result;
};

bool MakeDataDir(const std::filesystem::path& dir) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec || !std::filesystem::is_directory(dir)) {
        std::cerr << "busbay: can't create the data folder " << dir.string() << ": " << ec.message() << "\n";
        return false;
    }
    ::chmod(dir.c_str(), 0700);
    return true;
}

} // namespace

nlohmann::ordered_json RunSummary::ToJson() const {
    nlohmann::ordered_json j;
    j["scene"] = Scene;
    j["frames"] = Frames;
    // Whole milliseconds keep the line stable and readable.
    j["seconds"] = std::round(Seconds * 1000.0) / 1000.0;
    j["servicesReady"] = ServicesReady;
    if (Level) {
        j["level"] = *Level;
        j["result"] = Result ? nlohmann::ordered_json(*Result) : nlohmann::ordered_json(nullptr);
        j["stars"] = Stars.value_or(0);
        j["time"] = std::round(Time.value_or(0.0) * 1000.0) / 1000.0;
    }
    return j;
}

std::string FrameProfile::Describe() const {
    double frames = Frames > 0 ? static_cast<double>(Frames) : 1.0;
    double perFrame = FrameSeconds / frames * 1e6;
    double physics = PhysicsSeconds / frames * 1e6;
    double speed = FrameSeconds > 0.0 ? GameSeconds / FrameSeconds : 0.0;
    char line[256];
    std::snprintf(
        line, sizeof line,
        "profile: %llu frames, %.1f us per frame (physics %.1f us, the rest %.1f us), %.0fx real time",
        static_cast<unsigned long long>(Frames), perFrame, physics, perFrame - physics, speed);
    return line;
}

int RunHeadless(const Options& options) {
    RunSummary summary;
    FrameProfile profile;
    int code = PlayHeadless(options, summary, options.Profile ? &profile : nullptr);
    if (code == 0) {
        if (options.Profile) {
            std::cerr << profile.Describe() << std::endl;
        }
        std::cout << summary.ToJson().dump() << std::endl;
    }
    return code;
}

int PlayHeadless(const Options& options, RunSummary& summary, FrameProfile* profile) {
    Engine::InputScript script;
    if (options.Script) {
        try {
            script = Engine::InputScript::Load(*options.Script);
        } catch (const Engine::ScriptError& e) {
            std::cerr << e.what() << "\n";
            return 2;
        }
    }
    if (!MakeDataDir(options.DataDir)) {
        return 1;
    }
    Engine::Log::OpenFile(options.DataDir / "busbay.log");

    try {
        Engine::PreferenceStore prefs(options.DataDir / "prefs.json");
        Engine::PreferenceStore::SetCurrent(&prefs);
        Engine::AssetDatabase assets(options.Assets);
        Engine::AssetDatabase::SetCurrent(&assets);
        Engine::Localization localization(options.Assets,
                                          Engine::Localization::LanguageFromEnvironment(options.Assets));
        Engine::Localization::SetCurrent(&localization);
        // A save that cannot be encrypted must stop start-up before anything is written.
        Services::DataSaving::SaveEncryptionSettings::Load(assets);
        std::optional<LevelChoice> choice;
        if (options.Level) {
            std::string problem;
            choice = ChooseLevel(assets, options, problem);
            if (!choice) {
                std::cerr << "busbay: " << problem << "\n";
                Engine::Log::CloseFile();
                return 2;
            }
        }

        Engine::VirtualClock clock;
        Engine::World world(clock);
        // The profile's physics clock brackets the physics' own fixed-step hook.
        using ProfileClock = std::chrono::steady_clock;
        ProfileClock::time_point physicsStarted;
        world.AddFrameHook(Engine::FramePhase::FixedStep, [&] {
            if (profile) {
                physicsStarted = ProfileClock::now();
            }
        });
        Engine::PhysicsWorld physics(world);
        world.AddFrameHook(Engine::FramePhase::FixedStep, [&] {
            if (profile) {
                profile->PhysicsSeconds +=
                    std::chrono::duration<double>(ProfileClock::now() - physicsStarted).count();
            }
        });
        LevelWatch watch;
        Engine::InputState input;
        Engine::Input::SetState(&input);
        ScriptHost host(world, input, prefs);
        Engine::ScriptPlayer player(script, host);

        Engine::DiContainer container;
        world.SetInjector([&container](Engine::Component& c) { c.Inject(container); });
        world.Scenes().SetBuildList(assets.BuildList());
        world.Scenes().SetSceneBuilder([&assets](Engine::World& w, Engine::Scene& s) {
            Engine::ObjectBuilder::BuildScene(w, s, assets);
        });
        world.AddFrameHook(Engine::FramePhase::Input, [&] {
            input.BeginFrame();
            player.Step(world.GetTime().RealTime);
        });
        world.AddFrameHook(Engine::FramePhase::AfterUpdate, [&container] { container.Tick(); });

        assets.Get<Installers::InstallerList>("installers/Installers").InstallAll(assets, container);
        container.Start();
        world.Scenes().LoadScene(0);
        world.Scenes().CompletePending();
        if (choice) {
            // Until the menus exist, a level run goes straight from the start-up scene into the
            // level, as the level start will.
            Core::GameManager::SetSelectedLevel(choice->Level);
            Core::GameManager::SelectedBus = choice->Bus;
            world.Scenes().LoadScene(choice->Level->SceneName());
        }

        double limit = options.Seconds.value_or(options.Script ? 0.0 : DEFAULT_SECONDS);
        bool limited = options.Seconds.has_value() || !options.Script;
        while (true) {
            if (limited && world.GetTime().RealTime + 1e-9 >= limit) {
                break;
            }
            clock.Advance(FRAME_TIME);
            auto frameStarted = ProfileClock::now();
            world.Step();
            if (profile) {
                profile->FrameSeconds +=
                    std::chrono::duration<double>(ProfileClock::now() - frameStarted).count();
                profile->GameSeconds += FRAME_TIME;
                ++profile->Frames;
            }
            if (world.IsQuitRequested() || (options.Script && player.Finished())) {
                break;
            }
        }

        summary.Scene = world.Scenes().ActiveBuildIndex();
        summary.Frames = world.GetTime().FrameCount;
        summary.Seconds = world.GetTime().RealTime;
        summary.ServicesReady = Core::ServiceInitializer::AreServicesInitialized();
        if (choice) {
            using Variables::VariableInstallId;
            summary.Level = choice->Level->SaveId();
            summary.Result = watch.Result;
            summary.Stars =
                container.Resolve<Variables::IntVariable>(VariableInstallId::LevelStarsAmount).Value();
            summary.Time =
                container.Resolve<Variables::FloatVariable>(VariableInstallId::LevelPlayTime).Value();
        }

        container.Dispose();
        world.Shutdown();
        Core::GameManager::ResetStaticState();
        Engine::Input::SetState(nullptr);
        prefs.Flush();
        Engine::AssetDatabase::SetCurrent(nullptr);
        Engine::PreferenceStore::SetCurrent(nullptr);
    } catch (const Engine::AssetError& e) {
        Engine::Log::Error(std::string("The game can't start: ") + e.what());
        Engine::Log::CloseFile();
        return 1;
    } catch (const std::exception& e) {
        Engine::Log::Error(std::string("The game stopped: ") + e.what());
        Engine::Log::CloseFile();
        return 1;
    }
    Engine::Log::CloseFile();
    return 0;
}

} // namespace App
