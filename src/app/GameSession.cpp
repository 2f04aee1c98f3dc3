#include "app/GameSession.hpp"

#include "app/HeadlessGame.hpp"
#include "app/ReplayKeeper.hpp"
#include "app/installers/CollectionInstaller.hpp"
#include "app/installers/InstallerList.hpp"
#include "core/EventManager.hpp"
#include "core/FloatVariable.hpp"
#include "core/GameManager.hpp"
#include "core/IntVariable.hpp"
#include "core/ServiceInitializer.hpp"
#include "core/VariableInstallId.hpp"
#include "core/Watching.hpp"
#include "daily/DailyDate.hpp"
#include "daily/DailyLevels.hpp"
#include "gameplay/replay/ReplayDriver.hpp"
#include "platform/adsdk/AdSdk.hpp"
#include "platform/assets/AssetDatabase.hpp"
#include "platform/assets/AssetError.hpp"
#include "platform/assets/Localization.hpp"
#include "platform/assets/ObjectBuilder.hpp"
#include "platform/audio/AudioClip.hpp"
#include "platform/di/DiContainer.hpp"
#include "platform/engine/Application.hpp"
#include "platform/engine/EngineContext.hpp"
#include "platform/engine/Log.hpp"
#include "platform/engine/MessageText.hpp"
#include "platform/engine/SceneManager.hpp"
#include "platform/engine/World.hpp"
#include "platform/input/Input.hpp"
#include "platform/input/InputScript.hpp"
#include "platform/input/InputState.hpp"
#include "platform/physics/PhysicsWorld.hpp"
#include "platform/prefs/PreferenceStore.hpp"
#include "platform/render/AddressablePictures.hpp"
#include "platform/ui/UiSystem.hpp"
#include "platform/ui/UiTheme.hpp"
#include "progress/BusData.hpp"
#include "progress/LevelData.hpp"
#include "progress/LevelsSeasonData.hpp"
#include "progress/saving/SaveEncryptionSettings.hpp"
#include "ui/UIManager.hpp"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <sys/stat.h>

namespace App {
namespace {

constexpr const char* THEME_ID = "ui/theme";
/// How much of one argument the run's first log line shows.
constexpr std::size_t RUN_MARKER_ARGUMENT_CHARS = 1024;
constexpr const char* THEME_FILE = "ui/theme.json";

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

/// Sets a "current" pointer for the session's life.
template <class T>
struct CurrentScope {
    explicit CurrentScope(T* value) { T::SetCurrent(value); }
    ~CurrentScope() { T::SetCurrent(nullptr); }
    CurrentScope(const CurrentScope&) = delete;
    CurrentScope& operator=(const CurrentScope&) = delete;
};

} // namespace

std::filesystem::path DefaultGeneratedDir() {
    if (const char* env = std::getenv("BUSBAY_GENERATED"); env && *env) {
        return env;
    }
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec && std::filesystem::is_directory(exe.parent_path() / "generated", ec)) {
        return exe.parent_path() / "generated";
    }
    // An installed copy keeps them among its assets.
    if (!ec && std::filesystem::is_directory(InstalledAssetsDir(exe), ec)) {
        return InstalledAssetsDir(exe);
    }
    return BUSBAY_GENERATED_ASSETS;
}

bool MakeDataDir(const std::filesystem::path& dir) {
    // Only the folders made here get 0700: one that is already there (a shared 1777 folder, a
    // home folder) belongs to the player and keeps its mode.
    std::filesystem::path made;
    for (const std::filesystem::path& part : dir) {
        made /= part;
        if (part.empty()) {
            continue;
        }
        if (::mkdir(made.c_str(), 0700) == 0) {
            // mkdir applies the umask; a strict one (0277) would leave the folder unwritable.
            ::chmod(made.c_str(), 0700);
            continue;
        }
        const int error = errno;
        std::error_code ec;
        if (error != EEXIST && !std::filesystem::is_directory(made, ec)) {
            std::cerr << "busbay: can't create the data folder " << dir.string() << ": " << made.string()
                      << ": " << std::strerror(error) << "\n";
            return false;
        }
    }
    std::error_code ec;
    if (!std::filesystem::is_directory(dir, ec)) {
        std::cerr << "busbay: can't create the data folder " << dir.string() << ": "
                  << (ec ? ec.message() : "it is there, but not a folder") << "\n";
        return false;
    }
    return true;
}

int BeginRun(const Options& options, Engine::InputScript& script) {
    try {
        Engine::AdSdkBehaviour::CheckEnvironment();
    } catch (const Engine::AdSdkUsageError& e) {
        std::cerr << "busbay: " << e.what() << "\n";
        return EXIT_BAD_USAGE;
    }
    if (options.Script) {
        try {
            script = Engine::InputScript::Load(*options.Script);
            for (const Engine::ScriptAction& action : script.Actions()) {
                if (action.Kind == Engine::ScriptActionKind::WaitScene) {
                    // A wait for a scene the build list does not have would never end; the first
                    // daily lot the run makes takes the index after the list's last.
                    script.CheckSceneIndices(Engine::AssetDatabase(options.Assets).BuildList().size(), 1);
                    break;
                }
            }
        } catch (const Engine::ScriptError& e) {
            std::cerr << e.what() << "\n";
            return EXIT_BAD_USAGE;
        } catch (const Engine::AssetError& e) {
            Engine::Log::Error(std::string("The game can't start: ") + e.what());
            return EXIT_BROKEN_DATA;
        }
    }
    if (!MakeDataDir(options.DataDir)) {
        return EXIT_BROKEN_DATA;
    }
    Engine::Log::OpenFile(options.DataDir / "busbay.log");
    // Where one run's lines start, in a log that keeps several.
    std::string marker = "busbay " + Engine::Application::Version() + " starts:";
    for (const std::string& argument : options.Arguments) {
        marker += " " + Engine::QuoteInput(argument, RUN_MARKER_ARGUMENT_CHARS);
    }
    Engine::Log::Info(marker);
    return 0;
}

// Members in the order they are built; they are torn down in reverse.
struct GameSession::Parts {
    Parts(const Options& options, Engine::IClock& clock)
        : OwnContext(Engine::EngineContext::TryCurrent() ? nullptr : std::make_unique<Engine::EngineContext>())
        , PrefsStore(options.DataDir / "prefs.json", &clock)
        , PrefsScope(&PrefsStore)
        , AssetStore(options.Assets)
        , AssetScope(&AssetStore)
        , Language(options.Assets, Engine::Localization::LanguageFromEnvironment(options.Assets))
        , LanguageScope(&Language)
        , GameWorld(clock, Engine::EngineContext::Current()) {}

    /// The run's engine context, unless the program made one before the session (the desktop
    /// makes its own, to choose the devices).
    std::unique_ptr<Engine::EngineContext> OwnContext;
    Engine::PreferenceStore PrefsStore;
    CurrentScope<Engine::PreferenceStore> PrefsScope;
    Engine::AssetDatabase AssetStore;
    CurrentScope<Engine::AssetDatabase> AssetScope;
    Engine::Localization Language;
    CurrentScope<Engine::Localization> LanguageScope;
    Engine::World GameWorld;
    std::unique_ptr<Engine::PhysicsWorld> Physics;
    std::unique_ptr<Engine::UiSystem> Ui;
    Engine::InputState InputNow;
    /// Before the services: the ad units they make hold on to it until they are gone.
    std::unique_ptr<Engine::AdSdk> Ads;
    /// Pictures loaded on demand (the app icons of the cross-promotion popup).
    std::unique_ptr<Engine::AddressablePictures> Pictures;
    Engine::DiContainer Services;
    /// The daily lots made in this run (`daily-YYYY-MM-DD`), for the menu and --level.
    std::unique_ptr<Daily::DailyLevels> Dailies;
    LevelWatch Watch;
    /// The best win of each level and bus, kept as a replay; and the menu's Watch.
    std::unique_ptr<ReplayKeeper> Replays;
    /// Drives the level from a replay (`busbay replay`).
    std::unique_ptr<Gameplay::ReplayDriver> Replay;
    std::optional<LevelChoice> Choice;
    int LevelStartHook = 0;
    bool Ended = false;
};

GameSession::GameSession(const Options& options, Engine::IClock& clock, std::function<void()> beforePhysics,
                         std::function<void()> afterPhysics)
    : _parts(std::make_unique<Parts>(options, clock)) {
    Parts& p = *_parts;
    // The sounds the build synthesises live next to the program, not among the assets.
    Engine::AudioClip::SetGeneratedFolder(DefaultGeneratedDir());
    // A save that cannot be encrypted must stop start-up before anything is written.
    Services::DataSaving::SaveEncryptionSettings::Load(p.AssetStore);
    // Every language the game ships speaks every text.
    Engine::Localization::CheckShippedTables(options.Assets);

    // The only folder a file address may lead to (links the game opens).
    Engine::EngineContext::Current().SetAssetsFolder(options.Assets);
    Engine::World& world = p.GameWorld;
    // Hooks of one phase run in the order they were added: these two bracket the physics.
    if (beforePhysics) {
        world.AddFrameHook(Engine::FramePhase::FixedStep, std::move(beforePhysics));
    }
    p.Physics = std::make_unique<Engine::PhysicsWorld>(world);
    if (afterPhysics) {
        world.AddFrameHook(Engine::FramePhase::FixedStep, std::move(afterPhysics));
    }
    p.Ui = std::make_unique<Engine::UiSystem>(world);
    // The theme reads its fonts: a missing font file stops start-up here, naming the file.
    if (p.AssetStore.Exists(THEME_FILE)) {
        p.Ui->SetTheme(&p.AssetStore.Get<Engine::UiTheme>(THEME_ID));
    }
    Engine::Input::SetState(&p.InputNow);
    // Touch driving from the start; otherwise it comes with the first finger on the screen.
    p.InputNow.SetTouchMode(options.Touch);
    world.SetInjector([&p](Engine::Component& c) { c.Inject(p.Services); });
    world.Scenes().SetBuildList(p.AssetStore.BuildList());
    // Scenes are built in stages (an asynchronous load spreads them over frames); the
    // installers among a scene's components add their bindings before anything is injected.
    world.Scenes().SetStagedSceneBuilder([&p](Engine::World& w, Engine::Scene& s) {
        return Engine::ObjectBuilder::BeginScene(w, s, p.AssetStore, &p.Services);
    });
    world.AddFrameHook(Engine::FramePhase::Input, [&p] { p.InputNow.BeginFrame(); });
    world.AddFrameHook(Engine::FramePhase::AfterUpdate, [&p] { p.Services.Tick(); });

    // The ad SDK of the run, before the services that use it.
    p.Ads = std::make_unique<Engine::AdSdk>(world, Engine::AdSdkBehaviour::Load(p.AssetStore));
    p.Services.BindInstance(*p.Ads);
    p.Pictures = std::make_unique<Engine::AddressablePictures>(
        std::vector<std::filesystem::path>{options.Assets, DefaultGeneratedDir()});
    p.Services.BindInstance(*p.Pictures);
    p.Dailies = std::make_unique<Daily::DailyLevels>(p.AssetStore, world.Scenes());
    p.Services.BindInstance<Daily::DailyLevels, Core::IDailyLevels>(*p.Dailies);
    p.AssetStore.Get<Installers::InstallerList>("installers/Installers").InstallAll(p.AssetStore, p.Services);
    p.Services.Start();
    p.Replays = std::make_unique<ReplayKeeper>(
        world, p.Services, p.InputNow, options.DataDir,
        p.AssetStore.Get<Installers::CollectionInstaller>("installers/CollectionInstaller").Buses());
    p.Services.BindInstance<UI::Menu::IReplayShelf>(*p.Replays);
    if (options.ReplayFile) {
        p.Replay = std::make_unique<Gameplay::ReplayDriver>(
            world, p.InputNow, Data::LoadReplay(*options.ReplayFile), [&world] { world.RequestQuit(); });
    }
}

GameSession::~GameSession() {
    End();
}

void GameSession::End() {
    Parts& p = *_parts;
    if (p.Ended) {
        return;
    }
    p.Ended = true;
    p.Services.Dispose();
    p.GameWorld.Shutdown();
    // After the screens that may ask the shelf, before the container that hands it out goes.
    p.Replay.reset();
    p.Replays.reset();
    Core::GameManager::ResetStaticState();
    Engine::Input::SetState(nullptr);
    Engine::AudioClip::SetGeneratedFolder({});
    p.PrefsStore.Flush();
}

std::optional<LevelChoice> GameSession::ChooseLevel(const Options& options, std::string& problem) {
    LevelChoice choice;
    if (!options.Level) {
        return choice;
    }
    auto& catalogue =
        _parts->AssetStore.Get<Installers::CollectionInstaller>("installers/CollectionInstaller");
    std::string known;
    for (Data::LevelsSeasonData* season : catalogue.LevelSeasons()) {
        for (Data::LevelData* level : season->Levels()) {
            known += (known.empty() ? "" : ", ") + level->SaveId();
            if (level->SaveId() == *options.Level && !choice.Level) {
                choice.Level = level;
            }
        }
    }
    if (!choice.Level && options.Level->starts_with(Daily::DailyDate::LEVEL_PREFIX)) {
        // A daily lot is made for its date on the spot, the same as the menu's Daily makes it.
        Core::IPlayableLevel* daily = _parts->Dailies->Level(*options.Level, problem);
        if (!daily) {
            return std::nullopt;
        }
        choice.Level = daily->Record();
    }
    if (!choice.Level) {
        problem = "no level '" + *options.Level + "'; the levels are " + known +
                  ", or a daily lot, daily-YYYY-MM-DD";
        return std::nullopt;
    }
    const auto& buses = catalogue.Buses();
    if (options.Bus < 0 || static_cast<size_t>(options.Bus) >= buses.size()) {
        problem = buses.empty()
                      ? "no bus " + std::to_string(options.Bus) + "; the catalogue has no buses"
                      : "no bus " + std::to_string(options.Bus) + "; --bus takes a bus number from 0 to " +
                            std::to_string(buses.size() - 1);
        return std::nullopt;
    }
    choice.Bus = buses[static_cast<size_t>(options.Bus)];
    return choice;
}

void GameSession::Start(const std::optional<LevelChoice>& choice) {
    Parts& p = *_parts;
    Engine::World& world = p.GameWorld;
    world.Scenes().LoadScene(0);
    world.Scenes().CompletePending();
    if (!choice || !choice->Level) {
        return;
    }
    // A level run goes the player's way: start-up, the menu, then the level started as the
    // preparation screen's Play starts it, with the bus chosen first.
    p.Choice = choice;
    p.LevelStartHook = world.AddFrameHook(Engine::FramePhase::AfterLateUpdate, [&p] {
        Engine::World& w = p.GameWorld;
        if (w.Scenes().IsLoading() || w.Scenes().ActiveBuildIndex() != 1) {
            return;
        }
        UI::UIManager* screens = UI::UIManager::Instance();
        Core::GameManager* manager = Core::GameManager::Instance();
        if (!manager || (screens && !screens->CanBeShown())) {
            return;
        }
        w.RemoveFrameHook(p.LevelStartHook);
        if (p.Replay) {
            // A replay played from the command line is watched, as the menu's Watch plays one.
            Core::Watching::Begin(w);
        }
        Core::GameManager::SelectedBus = p.Choice->Bus;
        manager->StartLevel(p.Choice->Level);
    });
}

RunSummary GameSession::Summary() const {
    const Parts& p = *_parts;
    Engine::World& world = _parts->GameWorld;
    RunSummary summary;
    summary.Scene = world.Scenes().ActiveBuildIndex();
    summary.Frames = world.GetTime().FrameCount;
    summary.Seconds = world.GetTime().RealTime;
    summary.ServicesReady = Core::ServiceInitializer::AreServicesInitialized();
    if (!p.Ui->ActiveScreen().empty()) {
        summary.Screen = p.Ui->ActiveScreen();
    }
    summary.Popups = p.Ui->VisiblePopups();
    summary.Paused = Core::GameManager::IsPaused();
    summary.AdBanner = p.Ads->IsBannerVisible();
    summary.AdInterstitialVisible = p.Ads->IsInterstitialVisible();
    summary.AdsShown = p.Ads->ShownCount();
    Data::LevelData* level = Core::GameManager::SelectedLevel();
    if (level && summary.Scene >= 2) {
        using Variables::VariableInstallId;
        summary.Level = level->SaveId();
        summary.Result = p.Watch.Result;
        summary.Stars =
            p.Services.Resolve<Variables::IntVariable>(VariableInstallId::LevelStarsAmount).Value();
        summary.Time = p.Services.Resolve<Variables::FloatVariable>(VariableInstallId::LevelPlayTime).Value();
    }
    return summary;
}

int GameSession::SaveErrors() const {
    return _parts->PrefsStore.FailedWrites();
}

Engine::World& GameSession::World() {
    return _parts->GameWorld;
}
Engine::InputState& GameSession::Input() {
    return _parts->InputNow;
}
Engine::PreferenceStore& GameSession::Prefs() {
    return _parts->PrefsStore;
}
Engine::AssetDatabase& GameSession::Assets() {
    return _parts->AssetStore;
}
Engine::DiContainer& GameSession::Container() {
    return _parts->Services;
}
Engine::AdSdk& GameSession::Ads() {
    return *_parts->Ads;
}
Engine::UiSystem& GameSession::Ui() {
    return *_parts->Ui;
}

} // namespace App
