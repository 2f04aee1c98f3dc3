#include "daily/DailyLevels.hpp"

#include "daily/DailyLot.hpp"
#include "platform/assets/AssetDatabase.hpp"
#include "platform/assets/AssetError.hpp"
#include "platform/engine/Log.hpp"
#include "platform/engine/MessageText.hpp"
#include "platform/engine/SceneManager.hpp"
#include "platform/engine/Time.hpp"
#include "progress/LevelData.hpp"

#include <cstdio>
#include <exception>

namespace Daily {

DailyLevels::DailyLevels(Engine::AssetDatabase& assets, Engine::SceneManager& scenes)
    : _assets(assets)
    , _scenes(scenes) {}

std::string DailyLevels::TodaysLevelId() const {
    return DailyDate::FromTime(Engine::Time::UtcNow()).LevelId();
}

bool DailyLevels::IsMade(const std::string& levelId) const {
    return _made.contains(levelId);
}

Core::IPlayableLevel* DailyLevels::Level(const std::string& levelId) {
    std::string problem;
    Core::IPlayableLevel* level = Level(levelId, problem);
    if (!level) {
        Engine::Log::Error("Daily lot: " + problem);
    }
    return level;
}

Core::IPlayableLevel* DailyLevels::Level(const std::string& levelId, std::string& problem) {
    if (auto made = _made.find(levelId); made != _made.end()) {
        return made->second;
    }
    const std::optional<DailyDate> date = DailyDate::FromLevelId(levelId);
    if (!date) {
        problem = Engine::QuoteInput(levelId) + " is not a daily lot's id (daily-YYYY-MM-DD, a day of the "
                                                "calendar from 2000-01-01 on)";
        return nullptr;
    }
    try {
        const DailyLot lot = MakeDailyLot(*date, _assets);
        InstallDailyLot(lot, _assets);
        _scenes.SetBuildList(_assets.BuildList());
        auto& level = _assets.Get<Data::LevelData>(lot.CatalogueId());
        char line[160];
        std::snprintf(line, sizeof line, "Daily lot: %s made (seed %llu, %d retries, par %d s)",
                      levelId.c_str(), static_cast<unsigned long long>(lot.Layout.Seed), lot.Retries,
                      lot.ParSeconds);
        Engine::Log::Info(line);
        _made[levelId] = &level;
        return &level;
    } catch (const DailyLotError& e) {
        problem = e.what();
    } catch (const Engine::AssetError& e) {
        problem = e.what();
    } catch (const std::exception& e) {
        // A catalogue the lot can't be read from leaves the player in the menu, not out of the game.
        problem = std::string("the catalogue can't make a lot: ") + e.what();
    }
    return nullptr;
}

} // namespace Daily
