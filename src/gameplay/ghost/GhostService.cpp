/*
 * Ties the ghost to the level's events: it starts a GhostRun when a level starts, and on a win
 * stores the run's trail if it beats the kept one. The level, bus and best time noted at the start
 * are what the win is later compared and saved under. An empty _run means that nothing is being
 * followed, so a win then does nothing. The latest gap to the best run is kept with a serial
 * number that rises with each report.
 */
#include "gameplay/ghost/GhostService.hpp"

#include "core/EventManager.hpp"
#include "core/FloatVariable.hpp"
#include "core/GameManager.hpp"
#include "core/VariableInstallId.hpp"
#include "core/Watching.hpp"
#include "gameplay/LevelRoot.hpp"
#include "gameplay/ghost/GhostBus.hpp"
#include "gameplay/ghost/GhostSettings.hpp"
#include "platform/di/DiContainer.hpp"
#include "platform/engine/GameObject.hpp"
#include "platform/engine/Log.hpp"
#include "platform/engine/Scene.hpp"
#include "platform/engine/Time.hpp"
#include "platform/engine/World.hpp"
#include "platform/prefs/PreferenceStore.hpp"
#include "progress/LevelData.hpp"
#include "progress/RunTime.hpp"
#include "progress/ghosts/GhostStore.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace Gameplay::Ghost {

using Core::EventManager;

namespace {

/// The ghosts of the running program's data folder (beside its preference file), or none.
std::optional<Data::Ghosts::GhostStore> Store() {
    const Engine::PreferenceStore* prefs = Engine::PreferenceStore::Current();
    if (!prefs) {
        return std::nullopt;
    }
    const auto& file = prefs->File();
    // A bare file name has no parent path, so the current directory is used.
    return Data::Ghosts::GhostStore(file.has_parent_path() ? file.parent_path() : std::filesystem::path("."));
}

std::string Seconds(float seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f s", static_cast<double>(seconds));
    return text;
}

} // namespace

void GhostService::Inject(const Engine::DiContainer& container) {
    // Either may be missing: without the play time no run is started, and without the bus list no
    // bus index is found, which ends the same way.
    _playTime = container.TryResolve<Variables::FloatVariable>(Variables::VariableInstallId::LevelPlayTime);
    _buses = container.TryResolve<const std::vector<Data::BusData*>>();
}

void GhostService::Initialize() {
    EventManager::Gameplay::LevelStarted.Subscribe(this, &GhostService::GameplayOnLevelStarted);
    EventManager::Gameplay::PlayerWon.Subscribe(this, &GhostService::GameplayOnPlayerWon);
    EventManager::Gameplay::PlayerLost.Subscribe(this, &GhostService::GameplayOnPlayerLost);
}

void GhostService::Dispose() {
    EventManager::Gameplay::LevelStarted.Unsubscribe(this, &GhostService::GameplayOnLevelStarted);
    EventManager::Gameplay::PlayerWon.Unsubscribe(this, &GhostService::GameplayOnPlayerWon);
    EventManager::Gameplay::PlayerLost.Unsubscribe(this, &GhostService::GameplayOnPlayerLost);
}

bool GhostService::GhostShown() const {
    const GhostRun* run = _run.Get();
    return run && run->Bus();
}

std::string GhostService::GapText(float seconds) {
    // Rounded to the tenth first, so -0.04 reads as no gap rather than "−0.0 s".
    const long tenths = std::lround(static_cast<double>(seconds) * 10.0);
    char digits[32];
    // The sign is written separately because whole-number division would lose it: -0.7 gives -7
    // tenths, and -7 / 10 is 0. So -0.7 becomes "−0.7 s" and 1.26 becomes "+1.3 s".
    std::snprintf(digits, sizeof digits, "%ld.%ld s", std::labs(tenths) / 10, std::labs(tenths) % 10);
    return std::string(tenths < 0 ? "\u2212" : tenths > 0 ? "+" : "\u00b1") + digits;
}

void GhostService::GameplayOnLevelStarted() {
    _run = {};
    _bestTime = -1.0f;
    // Clears the gap but keeps its serial, so the count goes on across levels and a new gap never
    // repeats an old number.
    _gap = Gap{_gap.Serial};
    Engine::World* world = Engine::World::TryCurrent();
    const Data::LevelData* level = Core::GameManager::SelectedLevel();
    // A watched replay neither races the ghost nor records a trail of its own.
    if (!world || !level || !_playTime || !Core::Watching::RecordsCount()) {
        return;
    }
    LevelRoot* root = nullptr;
    for (const auto& object : world->ActiveScene().Roots()) {
        if ((root = object->GetComponentInChildren<LevelRoot>())) {
            break;
        }
    }
    if (!root || !root->SpawnedPlayer()) {
        return;
    }
    _level = level->SaveId();
    // The bus is known by its position in the list, and ghosts are loaded and saved under that
    // number, so reordering the list would hand stored ghosts to other buses. -1 means not found,
    // and such a run is not recorded.
    _bus = -1;
    if (_buses) {
        auto found = std::find(_buses->begin(), _buses->end(), Core::GameManager::SelectedBus);
        _bus = found == _buses->end() ? -1 : static_cast<int>(found - _buses->begin());
    }
    if (_bus < 0) {
        return;
    }
    std::optional<Data::Ghosts::GhostTrail> best;
    if (auto store = Store()) {
        best = store->Load(_level, _bus, Engine::Time::UtcNow());
    }
    // Kept even when the ghost is switched off, because a win must still beat it to be stored. It
    // has to be read before `best` is moved into Follow.
    _bestTime = best ? best->Time : -1.0f;
    const bool shown = best && GhostSettings::Enabled();
    if (best) {
        Engine::Log::Info("Ghost: the best run of " + _level + " with bus " + std::to_string(_bus) +
                          " took " + Seconds(best->Time) +
                          (shown ? "; its ghost drives beside the bus" : "; the ghost is off"));
    }
    // Made whether or not a ghost is shown, since it also records the player's run. Without a
    // trail it draws no ghost and reports no gaps.
    Engine::GameObject& object = world->CreateGameObject("Ghost");
    auto& run = object.AddComponent<GhostRun>();
    run.Follow(*root, *_playTime, shown ? std::move(best) : std::nullopt,
               [this](GhostRun::Checkpoint at, float gap) {
                   _gap = {_gap.Serial + 1, gap, at};
                   Engine::Log::Info(
                       std::string("Ghost: ") +
                       (at == GhostRun::Checkpoint::BayEntry ? "at the bay entry, " : "placed, ") +
                       GapText(gap) + " to the best run");
               });
    _run = Engine::Ref<GhostRun>(&run);
}

void GhostService::GameplayOnPlayerWon() {
    GhostRun* run = _run.Get();
    if (!run) {
        return;
    }
    std::optional<Data::Ghosts::GhostTrail> trail = run->FinishWon();
    // Dropped before the checks below, so a further win event cannot finish the same run twice.
    _run = {};
    if (!trail) {
        Engine::Log::Info("Ghost: this win was too long a run to keep as a ghost");
        return;
    }
    // The replay's rule: faster to the millisecond, so the ghost and the replay are the same win's.
    if (!Data::BeatsKeptRun(trail->Time,
                            _bestTime >= 0.0f ? std::optional<double>(_bestTime) : std::nullopt)) {
        return;
    }
    auto store = Store();
    if (store && store->Save(_level, _bus, *trail)) {
        Engine::Log::Info("Ghost: this run (" + Seconds(trail->Time) + ") is now the ghost of " + _level +
                          " with bus " + std::to_string(_bus));
    }
}

void GhostService::GameplayOnPlayerLost() {
    // A lost run's recording is never finished or saved, and GhostShown answers false from here on
    // until another run starts.
    _run = {};
}

} // namespace Gameplay::Ghost
