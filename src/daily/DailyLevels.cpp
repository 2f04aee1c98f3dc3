/*
 * Hands out daily levels by id, making a lot on first ask and answering later asks from `_made`.
 * The direct path makes the whole lot within one call, while the coroutine path does the same work
 * in slices with a frame between them. On both paths the id must first give a date, exceptions
 * become a problem text, and Install puts the finished lot into the asset database before reading
 * the level back from it. A failed making is not remembered, so the next ask starts over.
 */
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
#include <memory>

namespace Daily {

DailyLevels::DailyLevels(Engine::AssetDatabase& assets, Engine::SceneManager& scenes)
    : _assets(assets)
    , _scenes(scenes) {}

std::string DailyLevels::TodaysLevelId() const {
    return DailyDate::FromTime(Engine::Time::UtcNow()).LevelId();
}

// True only for installed lots: one that MakeLevel is still working on, or one that failed, is not
// in the map.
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

// Writes `problem` only when the id is bad. MakeLevel needs this, since any text in `problem` ends
// its loop.
std::optional<DailyDate> DailyLevels::DateOf(const std::string& levelId, std::string& problem) {
    std::optional<DailyDate> date = DailyDate::FromLevelId(levelId);
    if (!date) {
        problem = Engine::QuoteInput(levelId) + " is not a daily lot's id (daily-YYYY-MM-DD, a day of the "
                                                "calendar from 2000-01-01 on)";
    }
    return date;
}

Core::IPlayableLevel* DailyLevels::Install(const std::string& levelId, const DailyLot& lot) {
    // Has to come first: the build list and the catalogue entry read below include this lot only
    // once it is provided.
    InstallDailyLot(lot, _assets);
    _scenes.SetBuildList(_assets.BuildList());
    auto& level = _assets.Get<Data::LevelData>(lot.CatalogueId());
    char line[160];
    std::snprintf(line, sizeof line, "Daily lot: %s made (seed %llu, %d retries, par %d s)", levelId.c_str(),
                  static_cast<unsigned long long>(lot.Layout.Seed), lot.Retries, lot.ParSeconds);
    Engine::Log::Info(line);
    // Noted last, so an exception above leaves the id unmade. The pointer is to the database's own
    // object, not a copy.
    _made[levelId] = &level;
    return &level;
}

namespace {

/// Runs `make`, giving the lot it makes, or null with the reason in `problem`.
template <class Make>
Core::IPlayableLevel* CatchingLotProblems(std::string& problem, Make make) {
    // DailyLotError is a std::exception too, so its handler must stand before the general one to
    // keep its text free of the prefix.
    try {
        return make();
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

} // namespace

Core::IPlayableLevel* DailyLevels::Level(const std::string& levelId, std::string& problem) {
    if (auto made = _made.find(levelId); made != _made.end()) {
        return made->second;
    }
    const std::optional<DailyDate> date = DateOf(levelId, problem);
    if (!date) {
        return nullptr;
    }
    return CatchingLotProblems(problem, [&] { return Install(levelId, MakeDailyLot(*date, _assets)); });
}

// Takes the id by value, because the coroutine still needs it after its waits, when the caller's
// string may be gone.
Engine::Task<Core::IPlayableLevel*> DailyLevels::MakeLevel(std::string levelId) {
    if (auto made = _made.find(levelId); made != _made.end()) {
        co_return made->second;
    }
    std::string problem;
    const std::optional<DailyDate> date = DateOf(levelId, problem);
    std::unique_ptr<DailyLotMaker> maker;
    if (date) {
        // The null returned here does not mean failure; `maker` being set does the telling. After
        // an exception it stays null, the loop is skipped and the reason is logged.
        CatchingLotProblems(problem, [&]() -> Core::IPlayableLevel* {
            maker = std::make_unique<DailyLotMaker>(*date, _assets);
            return nullptr;
        });
    }
    while (maker) {
        bool done = false;
        CatchingLotProblems(problem, [&]() -> Core::IPlayableLevel* {
            done = maker->Work(PROOF_FRAMES_PER_SLICE);
            return nullptr;
        });
        // `done` is false both after an ordinary slice and after an exception, so the text tells
        // them apart.
        if (!problem.empty()) {
            break;
        }
        if (done) {
            Core::IPlayableLevel* level =
                CatchingLotProblems(problem, [&] { return Install(levelId, maker->TakeLot()); });
            if (level) {
                co_return level;
            }
            break;
        }
        // The rest next frame: this one goes on to be drawn.
        co_await Engine::Delay(0);
    }
    Engine::Log::Error("Daily lot: " + problem);
    co_return nullptr;
}

} // namespace Daily
