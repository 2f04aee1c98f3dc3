#pragma once

#include "platform/engine/Task.hpp"

#include <string>

namespace Core {

class IPlayableLevel;

/// The daily lots: a level made from a date, proven winnable, played like any level. The
/// screens ask the container for it, so they need to know nothing of how a lot is made.
class IDailyLevels {
public:
    /// The level id of today's lot by the game's UTC wall clock ("daily-2026-12-25").
    virtual std::string TodaysLevelId() const = 0;
    /// Whether the lot of `levelId` is made already in this run, so opening it costs nothing.
    virtual bool IsMade(const std::string& levelId) const = 0;
    /// The lot of `levelId`, made on first ask (which takes a moment: cover the screen first).
    /// Null, with an error line in the log, for an id that is no daily lot's or a day whose
    /// seeds gave no lot that every bus wins.
    virtual IPlayableLevel* Level(const std::string& levelId) = 0;
    /// Level() spread over the game's frames: the lot is made a slice of work per frame, so the
    /// frames go on meanwhile (the loading screen keeps moving); the task ends with the lot, or
    /// null with an error line. A lot made already is given at once. Awaited on the main thread.
    virtual Engine::Task<IPlayableLevel*> MakeLevel(std::string levelId) = 0;

protected:
    ~IDailyLevels() = default;
};

} // namespace Core
