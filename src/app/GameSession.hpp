#pragma once

#include "app/Options.hpp"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace Data {
class BusData;
class LevelData;
} // namespace Data
namespace Engine {
class AdSdk;
class AssetDatabase;
class DiContainer;
class IClock;
class InputScript;
class InputState;
class PreferenceStore;
class UiSystem;
class World;
} // namespace Engine

namespace App {

struct RunSummary;

/// The level and the bus a `--level` run asked for, from the catalogue.
struct LevelChoice {
    Data::LevelData* Level = nullptr;
    Data::BusData* Bus = nullptr;
};

/// Where the sounds made at build time are: $BUSBAY_GENERATED, else `generated/` next to the
/// program, else an installed copy's assets folder, else the build tree's.
std::filesystem::path DefaultGeneratedDir();

/// Makes the data folder and any missing folder above it, each with mode 0700; a folder that
/// is already there keeps its mode. False, with a message on stderr, when it can't.
bool MakeDataDir(const std::filesystem::path& dir);

/// What every run does before the game boots: reads the input script into `script` (when one
/// is given) and checks its scene waits against the build list, makes the data folder and opens
/// the log file in it. 0, or the exit code to stop with after a message on stderr (2 for a
/// malformed script, 1 for a broken build list or an unusable data folder).
int BeginRun(const Options& options, Engine::InputScript& script);

/// The game booted on a clock, the same for the window and for headless runs: the preference
/// store in the data folder, the assets, the language, the save settings, the container built
/// from the installers, the world with its physics, input and interface (its theme and fonts).
/// The start-up scene is loaded by
/// Start. Destroying the session ends the run in order: services disposed, the world shut
/// down, the preferences flushed. One session at a time; main thread only.
class GameSession {
public:
    /// Throws Engine::AssetError for a broken asset and std::runtime_error for unusable save
    /// settings. `beforePhysics` and `afterPhysics`, when given, run in each fixed step around
    /// the physics (for profiling).
    GameSession(const Options& options, Engine::IClock& clock, std::function<void()> beforePhysics = {},
                std::function<void()> afterPhysics = {});
    ~GameSession();
    GameSession(const GameSession&) = delete;
    GameSession& operator=(const GameSession&) = delete;

    /// The level and bus `options` ask for; nullopt with the reason in `problem` when either is
    /// unknown. Without `--level`, an empty choice.
    std::optional<LevelChoice> ChooseLevel(const Options& options, std::string& problem);

    /// Loads the start-up scene; for a level choice, once the menu is up and free, selects the
    /// bus and starts the level as the preparation screen's Play does.
    void Start(const std::optional<LevelChoice>& choice);

    /// What the run did so far.
    RunSummary Summary() const;

    /// Ends the run in order, as destroying the session does (services disposed, the world shut
    /// down, the preferences flushed), so that what the end wrote can be told; the session
    /// holds only its preference store then. Runs once; later calls do nothing.
    void End();
    /// Writes of the player's data that failed and were not made good by a later write
    /// (Engine::PreferenceStore::FailedWrites): records lost if the run ended now.
    int SaveErrors() const;

    Engine::World& World();
    Engine::InputState& Input();
    Engine::PreferenceStore& Prefs();
    Engine::AssetDatabase& Assets();
    Engine::DiContainer& Container();
    /// The run's ad SDK.
    Engine::AdSdk& Ads();
    /// The interface of the world (canvases, events, drawing), with the theme of
    /// `assets/ui/theme.json` when there is one.
    Engine::UiSystem& Ui();

private:
    struct Parts;
    std::unique_ptr<Parts> _parts;
};

} // namespace App
