#include "daily/DailyLot.hpp"

#include "core/FloatVariable.hpp"
#include "platform/assets/AssetDatabase.hpp"
#include "platform/assets/ObjectTemplate.hpp"
#include "progress/BusData.hpp"

#include <cmath>
#include <nlohmann/json.hpp>

namespace Daily {

std::string LookOf(const DailyDate& date) {
    static constexpr const char* LOOKS[] = {"day", "depot", "night"};
    return LOOKS[date.DayNumber() % 3];
}

uint64_t FirstSeedOf(const DailyDate& date) {
    return static_cast<uint64_t>(date.DayNumber()) << 8;
}

DailyLot MakeDailyLot(const DailyDate& date, Engine::AssetDatabase& assets) {
    const nlohmann::json& collection = assets.Json("installers/CollectionInstaller.json");
    std::vector<const Engine::ObjectTemplate*> buses;
    for (const auto& id : collection.at("fields").at("_buses")) {
        if (const Engine::ObjectTemplate* bus =
                assets.Get<Data::BusData>(id.get<std::string>()).VehicleTemplate()) {
            buses.push_back(bus);
        }
    }
    if (buses.empty()) {
        throw DailyLotError("the catalogue has no buses to drive a daily lot with");
    }
    const double parking = assets.Get<Variables::FloatVariable>("variables/ParkingTimer").DefaultValue();

    DailyLot lot;
    lot.Date = date;
    const std::string look = LookOf(date);
    std::string why;
    for (int retry = 0; retry < MAX_SEEDS; ++retry) {
        DailyLayout layout = MakeLayout(FirstSeedOf(date) + static_cast<uint64_t>(retry), look);
        Engine::ObjectTemplate proof("daily-proof", lot.SceneFile(), ProofLayout(layout)["object"]);
        std::vector<BusRun> runs;
        bool wonByAll = true;
        for (const Engine::ObjectTemplate* bus : buses) {
            runs.push_back(DriveLayout(proof, *bus, assets, parking));
            if (!runs.back().Won) {
                why = bus->Id() + ": " + runs.back().Problem;
                wonByAll = false;
                break;
            }
        }
        if (!wonByAll) {
            continue;
        }
        lot.Layout = std::move(layout);
        lot.Retries = retry;
        lot.Runs = std::move(runs);
        // Nearest whole second, as a win's time is recorded.
        lot.ParSeconds = static_cast<int>(std::nearbyint(lot.Runs.front().Seconds));
        lot.SceneText = AssetText(LevelScene(lot.Layout, lot.CatalogueId()));
        lot.CatalogueText =
            AssetText(CatalogueEntry(lot.Layout, lot.LevelId(), lot.SceneName(), lot.ParSeconds));
        return lot;
    }
    throw DailyLotError("no lot for " + date.Text() + " that every bus wins after " +
                        std::to_string(MAX_SEEDS) + " seeds (the last: " + why + ")");
}

void InstallDailyLot(const DailyLot& lot, Engine::AssetDatabase& assets) {
    assets.Provide(lot.SceneFile(), nlohmann::json::parse(lot.SceneText));
    assets.Provide(lot.CatalogueFile(), nlohmann::json::parse(lot.CatalogueText));
    assets.AddScene(lot.SceneName());
}

} // namespace Daily
