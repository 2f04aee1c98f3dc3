#pragma once

#include "core/IDailyLevels.hpp"
#include "daily/DailyDate.hpp"

#include <map>
#include <optional>
#include <string>

namespace Engine {
class AssetDatabase;
class SceneManager;
} // namespace Engine

namespace Daily {

struct DailyLot;

/// The run's daily lots: made on first ask, installed in the run's asset database (scene and
/// catalogue entry, as if they stood in the assets folder) and appended to the scene manager's
/// build list, then kept for the run. Holds references to both; they must outlive it.
class DailyLevels final : public Core::IDailyLevels {
public:
    DailyLevels(Engine::AssetDatabase& assets, Engine::SceneManager& scenes);

    std::string TodaysLevelId() const override;
    bool IsMade(const std::string& levelId) const override;
    Core::IPlayableLevel* Level(const std::string& levelId) override;
    Engine::Task<Core::IPlayableLevel*> MakeLevel(std::string levelId) override;

    /// Level() for the command line: the reason in `problem` instead of the log.
    Core::IPlayableLevel* Level(const std::string& levelId, std::string& problem);

    /// Frames of an autopilot's run played in one slice of MakeLevel, 8 s of its driving: about
    /// 4 ms of work, so a frame of the loading screen still fits in the display's 16.7 ms and a
    /// lot takes a dozen frames. (A slice that plans the bus's way takes as long as the plan.)
    static constexpr int PROOF_FRAMES_PER_SLICE = 480;

private:
    /// The date of `levelId`, or null with the reason in `problem`.
    static std::optional<DailyDate> DateOf(const std::string& levelId, std::string& problem);
    /// Makes the lot part of the run's assets and its scene of the build list, and keeps it.
    Core::IPlayableLevel* Install(const std::string& levelId, const DailyLot& lot);

    Engine::AssetDatabase& _assets;
    Engine::SceneManager& _scenes;
    std::map<std::string, Core::IPlayableLevel*> _made;
};

} // namespace Daily
