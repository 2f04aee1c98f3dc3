#pragma once

#include "ui/menu/IReplayShelf.hpp"

#include <filesystem>
#include <memory>
#include <vector>

namespace Data {
class BusData;
}
namespace Engine {
class DiContainer;
class World;
} // namespace Engine
namespace Gameplay {
class InputRecorder;
}

namespace App {

/// Keeps the best win of each level and bus as a replay in the data folder: every attempt is
/// recorded (Gameplay::InputRecorder), and a win faster than the kept replay of that level and
/// bus (or the first) replaces it (Data::ReplayStore). A win that drove with inputs the keys
/// can't give is not kept. With `keep` false it keeps nothing (a replay being played). As the
/// preparation screen's replay shelf, it plays a kept replay with `busbay replay` in a window
/// of its own, in a throw-away data folder, so nothing of the watched win reaches the player's
/// records (headless and on the virtual clock the command is only logged). Lives as long as
/// the world and the container.
class ReplayKeeper final : public UI::Menu::IReplayShelf {
public:
    ReplayKeeper(Engine::World& world, const Engine::DiContainer& container, std::filesystem::path dataDir,
                 std::filesystem::path assetsDir, std::vector<Data::BusData*> buses, bool keep = true);
    ~ReplayKeeper();
    ReplayKeeper(const ReplayKeeper&) = delete;
    ReplayKeeper& operator=(const ReplayKeeper&) = delete;

    /// Turns keeping on or off from now on (watching a replay in the window turns it off).
    void SetKeeping(bool keep) { _keep = keep; }
    bool IsKeeping() const { return _keep; }

    bool HasReplay(const std::string& level, int bus) const override;
    void Watch(const std::string& level, int bus) override;

private:
    std::unique_ptr<Gameplay::InputRecorder> _recorder;
    std::filesystem::path _dataDir;
    std::filesystem::path _assetsDir;
    bool _keep = true;
};

} // namespace App
