#include "app/HeadlessGame.hpp"

#include "core/ServiceInitializer.hpp"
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
#include "platform/prefs/PreferenceStore.hpp"
#include "progress/saving/SaveEncryptionSettings.hpp"

#include <cmath>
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
    return j;
}

int RunHeadless(const Options& options) {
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

    RunSummary summary;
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

        Engine::VirtualClock clock;
        Engine::World world(clock);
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

        double limit = options.Seconds.value_or(options.Script ? 0.0 : DEFAULT_SECONDS);
        bool limited = options.Seconds.has_value() || !options.Script;
        while (true) {
            if (limited && world.GetTime().RealTime + 1e-9 >= limit) {
                break;
            }
            clock.Advance(FRAME_TIME);
            world.Step();
            if (world.IsQuitRequested() || (options.Script && player.Finished())) {
                break;
            }
        }

        summary.Scene = world.Scenes().ActiveBuildIndex();
        summary.Frames = world.GetTime().FrameCount;
        summary.Seconds = world.GetTime().RealTime;
        summary.ServicesReady = Core::ServiceInitializer::AreServicesInitialized();

        container.Dispose();
        world.Shutdown();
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
    std::cout << summary.ToJson().dump() << std::endl;
    return 0;
}

} // namespace App
