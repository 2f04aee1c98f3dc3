#pragma once

#include "daily/DailyDate.hpp"
#include "daily/DailyLayout.hpp"
#include "daily/LotProof.hpp"

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace Engine {
class AssetDatabase;
class ObjectTemplate;
} // namespace Engine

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

/// MakeDailyLot spread over calls, so that a game making a lot goes on drawing its frames (the
/// loading screen's spinner keeps turning): each Work call does one slice, laying out a seed's
/// lot and setting up a bus's run in it, or playing a few frames of that run. However the work
/// is cut, the lot is MakeDailyLot's, byte for byte. Holds a reference to `assets`, which must
/// outlive it. Main thread only.
class DailyLotMaker {
public:
    /// Reads the buses and the parking countdown from the catalogue in `assets`. Throws
    /// DailyLotError when it has no buses, AssetError for a broken catalogue.
    DailyLotMaker(const DailyDate& date, Engine::AssetDatabase& assets);
    ~DailyLotMaker();
    DailyLotMaker(const DailyLotMaker&) = delete;
    DailyLotMaker& operator=(const DailyLotMaker&) = delete;

    /// Does one slice of the making, playing at most `frames` frames of an autopilot's run
    /// (at least 1). True once the making is over, a lot made or every seed refused.
    bool Work(int frames);
    bool Done() const { return _done; }
    /// The lot, once Done (moved out: ask once). Throws DailyLotError when no seed of the day
    /// gave a lot that every bus wins.
    DailyLot TakeLot();

private:
    /// The seed's lot is won by every bus: the lot's texts are made.
    void Keep();

    DailyDate _date;
    Engine::AssetDatabase& _assets;
    std::vector<const Engine::ObjectTemplate*> _buses;
    double _parkingSeconds = 0.0;
    std::string _look;
    /// The seed being proven (0: the day's first) and its layout.
    int _retry = -1;
    DailyLayout _layout;
    std::unique_ptr<Engine::ObjectTemplate> _proof;
    /// The runs of the seed's lot so far, and the one being played.
    std::vector<BusRun> _runs;
    std::unique_ptr<LayoutDrive> _drive;
    /// Why the last refused seed was refused.
    std::string _why;
    bool _done = false;
    DailyLot _lot;
};

/// Lays out the day's lot and lets the autopilot drive it with every bus of the catalogue in
/// `assets` (`installers/CollectionInstaller`), keeping the first seed whose lot every bus wins
/// with three stars. Throws DailyLotError when none of MAX_SEEDS seeds does, AssetError for a
/// broken catalogue. The same date gives the same lot, byte for byte, on every machine.
DailyLot MakeDailyLot(const DailyDate& date, Engine::AssetDatabase& assets);

/// Makes the lot's two files part of `assets` (as if they stood in the assets folder) and its
/// scene part of the build list, after the shipped scenes. Idempotent.
void InstallDailyLot(const DailyLot& lot, Engine::AssetDatabase& assets);

} // namespace Daily
