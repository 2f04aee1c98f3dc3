#pragma once

#include "gameplay/ghost/GhostRun.hpp"
#include "platform/di/IDisposable.hpp"
#include "platform/di/IInitializable.hpp"
#include "platform/engine/Object.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace Data {
class BusData;
} // namespace Data
namespace Engine {
class DiContainer;
} // namespace Engine
namespace Variables {
class FloatVariable;
} // namespace Variables

namespace Gameplay::Ghost {

/// The ghost of the player's best run, for the whole run of the program: when a level starts
/// (`LevelStarted`) it puts a GhostRun on a new object in the level's scene, with the level's
/// ghost for the selected bus from the data folder (Data::Ghosts::GhostStore beside the
/// preference file) when there is one and the "ghost" setting is on. When the level is won
/// (`PlayerWon`) and the run beats that ghost's time — or there was none for this bus — the run's
/// trail becomes the new ghost. Which bus is the bus's index in the catalogue.
///
/// The best time a ghost is measured against is the ghost's own: the play time of the run it was
/// recorded from, exact to the frame, per level and bus (the save keeps one best time per level
/// for all buses, in whole seconds). A win of the same time keeps the old ghost.
///
/// It also holds the HUD's gap to the best run (LastGap). One instance for the run, created and
/// driven by the application's container; without a preference store it keeps no ghosts.
class GhostService final : public Engine::IInitializable, public Engine::IDisposable {
public:
    /// The gap at the last checkpoint the player reached in this level: the player's play time
    /// there less the best run's, seconds (negative: ahead). `Serial` grows by one with every new
    /// gap and is 0 before the first.
    struct Gap {
        uint32_t Serial = 0;
        float Seconds = 0.0f;
        GhostRun::Checkpoint At = GhostRun::Checkpoint::BayEntry;
    };

    void Inject(const Engine::DiContainer& container);
    void Initialize() override;
    void Dispose() override;

    const Gap& LastGap() const { return _gap; }
    /// A ghost drives in the level being played.
    bool GhostShown() const;

    /// "−1.2 s", "+0.4 s", "±0.0 s": a gap as the HUD shows it, to a tenth of a second, with the
    /// real minus sign.
    static std::string GapText(float seconds);

private:
    void GameplayOnLevelStarted();
    void GameplayOnPlayerWon();
    void GameplayOnPlayerLost();

    Variables::FloatVariable* _playTime = nullptr;
    const std::vector<Data::BusData*>* _buses = nullptr;
    Engine::Ref<GhostRun> _run;
    std::string _level;
    int _bus = -1;
    /// The ghost's time for this level and bus, seconds; negative without one.
    float _bestTime = -1.0f;
    Gap _gap;
};

} // namespace Gameplay::Ghost
