#pragma once

#include "ui/menu/IReplayShelf.hpp"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Data {
class BusData;
}
namespace Engine {
class DiContainer;
class InputState;
class World;
} // namespace Engine
namespace Gameplay {
class InputRecorder;
class ReplayDriver;
} // namespace Gameplay

namespace App {

/// Keeps the best win of each level and bus as a replay in the data folder: every attempt the
/// player's own (Core::Watching) is recorded (Gameplay::InputRecorder), and a win faster than
/// the kept replay of that level and bus (or the first) replaces it (Data::ReplayStore). A win
/// that drove with inputs the keys can't give is not kept.
///
/// As the preparation screen's replay shelf it plays a kept replay in the running game: Watch
/// turns the world's watching on and readies a Gameplay::ReplayDriver for the level the screen
/// then starts, which drives the bus from the replay step by step, the player's own driving
/// ignored. While watching, each level start gets the autopilot's view (Gameplay::ReplayCamera),
/// and the watched run's end is logged ("Replay: the best run of s1-02 with bus 0 won: 3 stars,
/// 18.917 s"). A second after the level ends (or at once on Escape) it goes back to the menu,
/// whose loading screen ends the watching and shows the preparation screen again. Lives as long
/// as the world, the input state and the container.
class ReplayKeeper final : public UI::Menu::IReplayShelf {
public:
    ReplayKeeper(Engine::World& world, const Engine::DiContainer& container, Engine::InputState& input,
                 std::filesystem::path dataDir, std::vector<Data::BusData*> buses);
    ~ReplayKeeper();
    ReplayKeeper(const ReplayKeeper&) = delete;
    ReplayKeeper& operator=(const ReplayKeeper&) = delete;

    bool HasReplay(const std::string& level, int bus) const override;
    bool Watch(const std::string& level, int bus) override;

private:
    void LevelStarted();
    void LevelEnded(bool won);
    /// After each frame's updates: leaves the level once the watched replay is over, and lets
    /// the replay go once the watching has ended.
    void Frame();

    Engine::World& _world;
    const Engine::DiContainer& _container;
    Engine::InputState& _input;
    std::unique_ptr<Gameplay::InputRecorder> _recorder;
    std::filesystem::path _dataDir;
    /// The replay being watched, and what its header says of it.
    std::unique_ptr<Gameplay::ReplayDriver> _watched;
    std::string _watchedName;
    std::string _watchedResult;
    /// The menu has been asked for, after the watched replay's end.
    bool _left = false;
    int _frameHook = 0;
};

} // namespace App
