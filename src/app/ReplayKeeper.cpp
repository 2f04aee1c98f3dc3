/*
 * Turns won attempts into replay files and plays such a file back in the running game. Writing
 * goes through the recorder's win callback, set in the constructor, which filters a win, builds
 * its header and hands the text to the store. Playing starts in Watch, which loads and checks a
 * file, creates the driver and turns watching on; the level events then add a camera and log the
 * result, and the frame hook asks for the menu and later frees the driver. The two paths meet only
 * in the data folder, while the playing methods share the driver, its two texts and the flag that
 * the menu was asked for.
 */
#include "app/ReplayKeeper.hpp"

#include "core/EventManager.hpp"
#include "core/FloatVariable.hpp"
#include "core/GameManager.hpp"
#include "core/IntVariable.hpp"
#include "core/VariableInstallId.hpp"
#include "core/Watching.hpp"
#include "gameplay/LevelRoot.hpp"
#include "gameplay/replay/InputRecorder.hpp"
#include "gameplay/replay/ReplayCamera.hpp"
#include "gameplay/replay/ReplayDriver.hpp"
#include "platform/di/DiContainer.hpp"
#include "platform/engine/GameObject.hpp"
#include "platform/engine/Log.hpp"
#include "platform/engine/MessageText.hpp"
#include "platform/engine/Scene.hpp"
#include "platform/engine/SceneManager.hpp"
#include "platform/engine/World.hpp"
#include "platform/vehicle/VehicleCameraRig.hpp"
#include "progress/replays/ReplayStore.hpp"
#include "ui/UIManager.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace App {
namespace {

using Variables::VariableInstallId;

/// "3 stars, 18.917 s": a result as the watched replay's log line gives it.
std::string StarsAndTime(int stars, double seconds) {
    char time[32];
    std::snprintf(time, sizeof time, "%.3f s", seconds);
    // Only exactly 1 takes the singular, so 0 gives "0 stars, ".
    return std::to_string(stars) + (stars == 1 ? " star, " : " stars, ") + time;
}

} // namespace

ReplayKeeper::ReplayKeeper(Engine::World& world, const Engine::DiContainer& container,
                           Engine::InputState& input, std::filesystem::path dataDir,
                           std::vector<Data::BusData*> buses)
    : _world(world)
    , _container(container)
    , _input(input)
    , _recorder(std::make_unique<Gameplay::InputRecorder>(world))
    , _dataDir(std::move(dataDir)) {
    // A win must pass each test below before anything is written, and the cheap tests come before
    // the store is opened. The bus list moves into this callback, which is its only holder.
    _recorder->SetOnWin([this, &container,
                         buses = std::move(buses)](const Gameplay::InputRecorder::Attempt& attempt) {
        const std::filesystem::path& dataDir = _dataDir;
        const auto bus = std::find(buses.begin(), buses.end(), attempt.Bus);
        // The level id becomes part of a file name and the bus must have a number, so a win
        // lacking either is dropped without a message.
        if (bus == buses.end() || !Data::IsFileSafeLevelId(attempt.Level)) {
            return;
        }
        if (!attempt.KeysOnly) {
            Engine::Log::Info("Replay: this win drove with inputs the keys can't give (a pad's trigger or "
                              "stick between its ends), so it is not kept as a replay");
            return;
        }
        Data::ReplayHeader header;
        header.Level = attempt.Level;
        // A bus is known by its position in the list: the third one is 2. Reordering the list
        // would make replays already kept refer to other buses.
        header.Bus = static_cast<int>(bus - buses.begin());
        header.Build = Data::BuildId();
        header.Phase = attempt.Phase;
        const float time =
            container.Resolve<Variables::FloatVariable>(VariableInstallId::LevelPlayTime).Value();
        // Rounded to whole milliseconds before it is compared or written: 18.9168 becomes 18916.8,
        // then 18917, then 18.917.
        header.Time = std::round(static_cast<double>(time) * 1000.0) / 1000.0;
        header.Stars = container.Resolve<Variables::IntVariable>(VariableInstallId::LevelStarsAmount).Value();
        Data::ReplayStore store(dataDir);
        if (!store.IsBetter(header.Level, header.Bus, header.Time)) {
            return;
        }
        const std::string text = Data::ReplayText(header, attempt.Scene, attempt.Changes, attempt.End);
        // Write reports success as an empty string.
        if (std::string problem = store.Write(header.Level, header.Bus, text); !problem.empty()) {
            Engine::Log::Error("Replay: could not keep the win of " + header.Level + ": " + problem);
            return;
        }
        Engine::Log::Info("Replay: the win of " + header.Level + " with bus " + std::to_string(header.Bus) +
                          " is kept in " + store.FileFor(header.Level, header.Bus).string());
    });
    using Core::EventManager;
    // The numbers 0, 1 and 2 tell this object's subscriptions apart; the destructor must name the
    // same pairs.
    EventManager::Gameplay::LevelStarted.SubscribeCallable(this, 0, [this] { LevelStarted(); });
    EventManager::Gameplay::PlayerWon.SubscribeCallable(this, 1, [this] { LevelEnded(true); });
    EventManager::Gameplay::PlayerLost.SubscribeCallable(this, 2, [this] { LevelEnded(false); });
    _frameHook = world.AddFrameHook(Engine::FramePhase::AfterLateUpdate, [this] { Frame(); });
}

ReplayKeeper::~ReplayKeeper() {
    using Core::EventManager;
    // The callbacks and the hook capture this object, so they have to go before its members do.
    EventManager::Gameplay::LevelStarted.UnsubscribeCallable(this, 0);
    EventManager::Gameplay::PlayerWon.UnsubscribeCallable(this, 1);
    EventManager::Gameplay::PlayerLost.UnsubscribeCallable(this, 2);
    _world.RemoveFrameHook(_frameHook);
}

// Asks the folder afresh on each call, so a win kept a moment ago counts. The file isn't loaded
// here, so Watch can still refuse it.
bool ReplayKeeper::HasReplay(const std::string& level, int bus) const {
    return Data::ReplayStore(_dataDir).Kept(level, bus).has_value();
}

// Each refusal returns before any member or the watching state changes.
bool ReplayKeeper::Watch(const std::string& level, int bus) {
    Data::ReplayStore store(_dataDir);
    const std::string which = level + " with bus " + std::to_string(bus);
    if (!store.Kept(level, bus)) {
        Engine::Log::Info("Replay: there is no replay of " + which + " to watch");
        return false;
    }
    Data::Replay replay;
    try {
        replay = Data::LoadReplay(store.FileFor(level, bus));
    } catch (const Data::ReplayError& e) {
        Engine::Log::Error(std::string("Replay: the best run of " + which + " can't be watched: ") +
                           e.what());
        return false;
    }
    // The file was found by its name, but its header decides what it holds; a file stored under
    // another level's name is refused here.
    if (replay.Header.Level != level || replay.Header.Bus != bus) {
        Engine::Log::Error("Replay: the replay kept for " + which + " is one of level " +
                           Engine::QuoteInput(replay.Header.Level) + " with bus " +
                           std::to_string(replay.Header.Bus) + "; it is not watched");
        return false;
    }
    // Another build is only worth a log line, not a refusal.
    if (replay.Header.Build != Data::BuildId()) {
        Engine::Log::Info("Replay: the best run of " + which + " was recorded with build " +
                          Engine::QuoteInput(replay.Header.Build) + "; this is build " + Data::BuildId() +
                          ": it may not play the same");
    }
    _watchedName = "the best run of " + which;
    // Taken now because the replay is moved into the driver below.
    _watchedResult = StarsAndTime(replay.Header.Stars, replay.Header.Time);
    // The level is the one the screen starts next, whatever its scene's number in this run (a
    // daily lot's depends on the run).
    replay.Scene = -1;
    _watched = std::make_unique<Gameplay::ReplayDriver>(_world, _input, std::move(replay), nullptr);
    // Cleared for each new watch, or Frame would never leave a second one.
    _left = false;
    // Frame drops the driver whenever watching is off, so both must be in place before the next
    // frame ends.
    Core::Watching::Begin(_world);
    Engine::Log::Info("Replay: watching " + _watchedName);
    return true;
}

void ReplayKeeper::LevelStarted() {
    if (!Core::Watching::IsOn()) {
        return;
    }
    Engine::Scene& scene = _world.Scenes().ActiveScene();
    auto* root = Engine::FindObjectOfType<Gameplay::LevelRoot>(scene);
    auto* rig = Engine::FindObjectOfType<Engine::VehicleCameraRig>(scene);
    // Without a level root, a camera rig or a spawned player, the level runs on with no replay
    // camera.
    if (!root || !rig || !root->SpawnedPlayer()) {
        return;
    }
    _world.CreateGameObject("ReplayCamera").AddComponent<Gameplay::ReplayCamera>().Follow(*root, *rig);
}

void ReplayKeeper::LevelEnded(bool won) {
    if (!_watched || !Core::Watching::IsOn()) {
        return;
    }
    // These are the values of the run just played, rounded as in a header, so an equal run prints
    // the same text twice in the line below.
    const int stars = _container.Resolve<Variables::IntVariable>(VariableInstallId::LevelStarsAmount).Value();
    const float time = _container.Resolve<Variables::FloatVariable>(VariableInstallId::LevelPlayTime).Value();
    Engine::Log::Info("Replay: " + _watchedName + (won ? " won: " : " lost: ") +
                      StarsAndTime(stars, std::round(static_cast<double>(time) * 1000.0) / 1000.0) +
                      " (its replay says " + _watchedResult + ")");
}

void ReplayKeeper::Frame() {
    if (!_watched) {
        return;
    }
    // Watching is begun in this class but ended elsewhere, so its end is noticed by looking each
    // frame.
    if (!Core::Watching::IsOn()) {
        // Back at the menu: the replay has been watched.
        _watched.reset();
        return;
    }
    const Engine::SceneManager& scenes = _world.Scenes();
    // No menu is asked for twice, before the driver has ended, during a load, or from a scene with
    // build index 0 or 1.
    if (_left || !_watched->Ended() || scenes.IsLoading() || scenes.ActiveBuildIndex() < 2) {
        return;
    }
    Core::GameManager* manager = Core::GameManager::Instance();
    UI::UIManager* screens = UI::UIManager::Instance();
    // Returning with the flag still unset means the next frame tries again; having no UI manager
    // at all doesn't hold the menu back.
    if (!manager || (screens && !screens->CanBeShown())) {
        return;
    }
    // Watching stays on for a while after the request, and this keeps the frames until then from
    // repeating it.
    _left = true;
    manager->OpenMenu();
}

} // namespace App
