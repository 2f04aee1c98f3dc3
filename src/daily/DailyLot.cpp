/*
 * Finds a day's lot by trying its seeds in order until the autopilot wins with every bus, then
 * writes the level's two files as text. Work is a state machine: with no run open it sets up the
 * next one, otherwise it plays on. The size of `_runs` is also the index of the bus whose turn it
 * is. TakeLot hands out what Keep filled in.
 */
#include "daily/DailyLot.hpp"

#include "core/FloatVariable.hpp"
#include "platform/assets/AssetDatabase.hpp"
#include "platform/assets/ObjectTemplate.hpp"
#include "progress/BusData.hpp"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

namespace Daily {

std::string LookOf(const DailyDate& date) {
    static constexpr const char* LOOKS[] = {"day", "depot", "night"};
    return LOOKS[date.DayNumber() % 3];
}

// Each day number has 256 seeds to itself: 3 starts at 768 and 4 at 1024, so the 16 seeds tried
// from 768 end at 783. MAX_SEEDS must not exceed 256, or neighbouring days would share lots.
uint64_t FirstSeedOf(const DailyDate& date) {
    return static_cast<uint64_t>(date.DayNumber()) << 8;
}

DailyLotMaker::DailyLotMaker(const DailyDate& date, Engine::AssetDatabase& assets)
    : _date(date)
    , _assets(assets)
    , _look(LookOf(date)) {
    const nlohmann::json& collection = assets.Json("installers/CollectionInstaller.json");
    for (const auto& id : collection.at("fields").at("_buses")) {
        // Entries without a vehicle template are passed over; the rest keep the catalogue's order,
        // which decides whose time becomes the par.
        if (const Engine::ObjectTemplate* bus =
                assets.Get<Data::BusData>(id.get<std::string>()).VehicleTemplate()) {
            _buses.push_back(bus);
        }
    }
    if (_buses.empty()) {
        throw DailyLotError("the catalogue has no buses to drive a daily lot with");
    }
    _parkingSeconds = assets.Get<Variables::FloatVariable>("variables/ParkingTimer").DefaultValue();
    _lot.Date = date;
}

DailyLotMaker::~DailyLotMaker() = default;

bool DailyLotMaker::Work(int frames) {
    if (_done) {
        return true;
    }
    if (!_drive) {
        // The next bus of this seed's lot, or the next seed's lot.
        if (_runs.empty()) {
            // Starts from -1, so the first lot has retry 0 and the last 15; reaching 16 ends the
            // making with no lot.
            ++_retry;
            if (_retry >= MAX_SEEDS) {
                _done = true;
                return true;
            }
            _layout = MakeLayout(FirstSeedOf(_date) + static_cast<uint64_t>(_retry), _look);
            // Replaced only while no run is open, because a LayoutDrive refers to this template.
            _proof = std::make_unique<Engine::ObjectTemplate>("daily-proof", _lot.SceneFile(),
                                                              ProofLayout(_layout)["object"]);
        }
        _drive = std::make_unique<LayoutDrive>(*_proof, *_buses[_runs.size()], _assets, _parkingSeconds);
        // Setting up is a slice of its own. A run that already failed while being built goes on
        // below, where its result is collected at once.
        if (!_drive->Over()) {
            return false;
        }
    }
    // Zero frames would never finish a run, and a caller looping on Work would hang.
    if (!_drive->Play(std::max(frames, 1))) {
        return false;
    }
    // Copied before the reset below, which destroys the run that the reference points into.
    _runs.push_back(_drive->Result());
    const Engine::ObjectTemplate* bus = _buses[_runs.size() - 1];
    _drive.reset();
    if (!_runs.back().Won) {
        _why = bus->Id() + ": " + _runs.back().Problem;
        // One loss refuses the whole lot: earlier buses' wins are dropped too, and the empty list
        // sends the next call to the next seed.
        _runs.clear();
        return false;
    }
    if (_runs.size() == _buses.size()) {
        Keep();
        _done = true;
        return true;
    }
    return false;
}

void DailyLotMaker::Keep() {
    _lot.Layout = std::move(_layout);
    _lot.Retries = _retry;
    _lot.Runs = std::move(_runs);
    // Nearest whole second, as a win's time is recorded.
    _lot.ParSeconds = static_cast<int>(std::nearbyint(_lot.Runs.front().Seconds));
    _lot.SceneText = AssetText(LevelScene(_lot.Layout, _lot.CatalogueId()));
    _lot.CatalogueText =
        AssetText(CatalogueEntry(_lot.Layout, _lot.LevelId(), _lot.SceneName(), _lot.ParSeconds));
}

DailyLot DailyLotMaker::TakeLot() {
    if (!_done) {
        throw std::logic_error("DailyLotMaker::TakeLot before the lot is made");
    }
    // Only Keep fills this text, so an empty one means that the seeds ran out.
    if (_lot.SceneText.empty()) {
        throw DailyLotError("no lot for " + _date.Text() + " that every bus wins after " +
                            std::to_string(MAX_SEEDS) + " seeds (the last: " + _why + ")");
    }
    return std::move(_lot);
}

DailyLot MakeDailyLot(const DailyDate& date, Engine::AssetDatabase& assets) {
    DailyLotMaker maker(date, assets);
    // 7200 frames cover the longest run, but setting up and playing are separate calls, so each
    // bus takes more than one.
    while (!maker.Work(static_cast<int>(MAX_PROOF_SECONDS * 60.0))) {
    }
    return maker.TakeLot();
}

void InstallDailyLot(const DailyLot& lot, Engine::AssetDatabase& assets) {
    assets.Provide(lot.SceneFile(), nlohmann::json::parse(lot.SceneText));
    assets.Provide(lot.CatalogueFile(), nlohmann::json::parse(lot.CatalogueText));
    assets.AddScene(lot.SceneName());
}

} // namespace Daily
