#pragma once

#include "gameplay/replay/DrivingKeyLog.hpp"
#include "platform/engine/Object.hpp"
#include "progress/replays/ReplayFile.hpp"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace Data {
class BusData;
}
namespace Engine {
class VehicleBody;
class World;
} // namespace Engine

namespace Gameplay {

class LevelRoot;

/// Records the driving of every attempt at a level, for its replay. The bus's physics reads
/// its inputs once per fixed step, so the recorder reads what each step drove with (throttle,
/// brake, steering, handbrake, from the keyboard, the touch controls or a pad alike) and keeps
/// the changes as the driving keys W, S, A, D and Space, each stamped with the level's game
/// time of the frame whose step first drove with it: from the frame in which the level's scene
/// was first up (as a script's `wait-scene` sees it), paused time left out. On the virtual
/// clock of 1/60 s frames (headless, `--fixed-frames`) a script of those changes, played from
/// `wait-scene`, gives each step the input it had, so the run is the same; on the system clock
/// the frames fall elsewhere and a replay is close, not exact. An attempt that drove with a
/// value a key can't give (a pad's half-pressed trigger) is not exact either. Lives as long as
/// the world it hooks into, whose frames must run on the main thread.
class InputRecorder {
public:
    /// One attempt, as recorded so far.
    struct Attempt {
        /// The level's id and the bus it is driven with (the game manager's selection).
        std::string Level;
        const Data::BusData* Bus = nullptr;
        /// The build index of the level's scene.
        int Scene = -1;
        std::vector<Data::ReplayKeyChange> Changes;
        /// Game time at which the level ended, from the same start as the changes.
        double End = 0.0;
        /// Every step drove with whole inputs, which the keys give exactly.
        bool KeysOnly = true;
        /// Where the fixed steps stood against the frames as the scene came up
        /// (Engine::World::FixedStepRemainder).
        double Phase = 0.0;
    };

    explicit InputRecorder(Engine::World& world);
    ~InputRecorder();
    InputRecorder(const InputRecorder&) = delete;
    InputRecorder& operator=(const InputRecorder&) = delete;

    /// Called when an attempt is won (in the frame of the win, after the level's records),
    /// with what was recorded.
    void SetOnWin(std::function<void(const Attempt&)> onWin) { _onWin = std::move(onWin); }
    /// The attempt being recorded (its key changes are filled in as it ends), or the last one;
    /// none before the first level.
    const std::optional<Attempt>& Current() const { return _attempt; }

private:
    void Sample();
    void LevelStarted();
    void LevelEnded(bool won);

    Engine::World& _world;
    std::function<void(const Attempt&)> _onWin;
    std::optional<Attempt> _attempt;
    bool _recording = false;
    /// The attempt's level and bus, found once when it starts.
    Engine::Ref<LevelRoot> _root;
    Engine::Ref<Engine::VehicleBody> _bus;
    int _inputHook = 0;
    int _stepHook = 0;
    /// The scene last seen loaded, and the game time of the frame it was first seen in.
    int _loadedScene = -1;
    double _loadedAt = 0.0;
    double _loadedPhase = 0.0;
    /// Fixed steps run since that frame began.
    int _steps = 0;
    /// What the attempt's steps drove with.
    DrivingKeyLog _keys;
};

} // namespace Gameplay
