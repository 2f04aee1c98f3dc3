#pragma once

#include "daily/DailyDate.hpp"
#include "daily/DailyLayout.hpp"
#include "daily/LotProof.hpp"

#include <stdexcept>
#include <string>
#include <vector>

namespace Engine {
class AssetDatabase;
}

namespace Daily {

/// The lot of a day, proven: its layout, the seeds tried for it, the autopilot's run with every
/// bus of the catalogue, and the two level files it is played from.
struct DailyLot {
    DailyDate Date;
    DailyLayout Layout;
    /// Seeds laid out and driven before this one was kept (0: the day's first seed).
    int Retries = 0;
    /// The autopilot's runs, one per bus in the catalogue's order.
    std::vector<BusRun> Runs;
    /// The level's par time: the autopilot's time with the first bus, whole seconds.
    int ParSeconds = 0;
    /// `scenes/Daily-YYYY-MM-DD.json`'s and `catalogue/levels/daily-YYYY-MM-DD.json`'s text.
    std::string SceneText;
    std::string CatalogueText;

    std::string LevelId() const { return Date.LevelId(); }
    std::string SceneName() const { return Date.SceneName(); }
    std::string SceneFile() const { return "scenes/" + SceneName() + ".json"; }
    std::string CatalogueId() const { return "catalogue/levels/" + LevelId(); }
    std::string CatalogueFile() const { return CatalogueId() + ".json"; }
};

/// No seed of the day gave a lot that every bus wins.
class DailyLotError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// Seeds tried for one day before giving up.
constexpr int MAX_SEEDS = 16;

/// The look of a day's lot, the seasons' in turn: "day", "depot", "night".
std::string LookOf(const DailyDate& date);
/// The first seed of a day; a lot that is not won by every bus is laid out again from the next.
uint64_t FirstSeedOf(const DailyDate& date);

/// Lays out the day's lot and lets the autopilot drive it with every bus of the catalogue in
/// `assets` (`installers/CollectionInstaller`), keeping the first seed whose lot every bus wins
/// with three stars. Throws DailyLotError when none of MAX_SEEDS seeds does, AssetError for a
/// broken catalogue. The same date gives the same lot, byte for byte, on every machine.
DailyLot MakeDailyLot(const DailyDate& date, Engine::AssetDatabase& assets);

/// Makes the lot's two files part of `assets` (as if they stood in the assets folder) and its
/// scene part of the build list, after the shipped scenes. Idempotent.
void InstallDailyLot(const DailyLot& lot, Engine::AssetDatabase& assets);

} // namespace Daily
