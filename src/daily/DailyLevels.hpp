#pragma once

#include "core/IDailyLevels.hpp"

#include <map>
#include <string>

namespace Engine {
class AssetDatabase;
class SceneManager;
} // namespace Engine

namespace Daily {

/// The run's daily lots: made on first ask, installed in the run's asset database (scene and
/// catalogue entry, as if they stood in the assets folder) and appended to the scene manager's
/// build list, then kept for the run. Holds references to both; they must outlive it.
class DailyLevels final : public Core::IDailyLevels {
public:
    DailyLevels(Engine::AssetDatabase& assets, Engine::SceneManager& scenes);

    std::string TodaysLevelId() const override;
    bool IsMade(const std::string& levelId) const override;
    Core::IPlayableLevel* Level(const std::string& levelId) override;

    /// Level() for the command line: the reason in `problem` instead of the log.
    Core::IPlayableLevel* Level(const std::string& levelId, std::string& problem);

private:
    Engine::AssetDatabase& _assets;
    Engine::SceneManager& _scenes;
    std::map<std::string, Core::IPlayableLevel*> _made;
};

} // namespace Daily
