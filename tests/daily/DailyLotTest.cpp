// The daily lot: laid out from its date alone, and kept only when the autopilot wins it with
// three stars with every bus.
#include "daily/DailyLot.hpp"
#include "daily/DailyDate.hpp"
#include "platform/assets/AssetDatabase.hpp"
#include "platform/assets/ObjectTemplate.hpp"
#include "platform/audio/AudioClip.hpp"
#include "platform/engine/EngineContext.hpp"
#include "platform/engine/Log.hpp"
#include "progress/BusData.hpp"
#include "progress/LevelData.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using Daily::DailyDate;

/// The shipped assets, with the sounds the build made (the buses' parking sensors name them).
class DailyLotTest : public ::testing::Test {
protected:
    // The members declared below are built before this body runs, so the database exists when its
    // address is made current.
    DailyLotTest() {
        Engine::AssetDatabase::SetCurrent(&assets);
        Engine::AudioClip::SetGeneratedFolder(BUSBAY_GENERATED_ASSETS);
    }

    // Dereferences the parse result unchecked, so pass it a real calendar date; Parse gives an
    // empty optional for a date it refuses.
    static DailyDate Date(const char* text) { return *DailyDate::Parse(text); }

    Engine::LogCapture log;
    Engine::EngineContext context;
    Engine::AssetDatabase assets{BUSBAY_SOURCE_ASSETS};
};

TEST(DailyDateTest, OnlyDaysOfTheCalendarAreDates) {
    struct Case {
        const char* Text;
        bool IsDate;
    };
    // Several cases sit on both sides of a rule: 29 February exists in 2024 but not in 2026, and
    // 2000-01-01 is accepted while the day before it is not. The month must be zero-padded, and a
    // trailing space is refused.
    const Case cases[] = {{"2026-12-25", true},  {"2024-02-29", true},   {"2000-01-01", true},
                          {"2026-02-29", false}, {"2026-02-30", false},  {"2026-13-01", false},
                          {"2026-00-10", false}, {"1999-12-31", false},  {"2026-1-01", false},
                          {"tomorrow", false},   {"2026-12-25 ", false}, {"", false}};
    for (const Case& c : cases) {
        EXPECT_EQ(DailyDate::Parse(c.Text).has_value(), c.IsDate) << c.Text;
    }
    // Days since 1970-01-01: 2026-01-01 is day 20454 and 25 December lies 358 days later, which
    // gives 20812.
    EXPECT_EQ(DailyDate::FromLevelId("daily-2026-12-25")->DayNumber(), 20812);
    EXPECT_FALSE(DailyDate::FromLevelId("s1-01"));
    // The headless clock's first moment is that day's lot.
    EXPECT_EQ(DailyDate::FromTime(std::chrono::system_clock::from_time_t(1767225600)).LevelId(),
              "daily-2026-01-01");
}

TEST_F(DailyLotTest, TheSameDateGivesByteIdenticalLevelFiles) {
    const Daily::DailyLot first = Daily::MakeDailyLot(Date("2026-12-25"), assets);
    const Daily::DailyLot again = Daily::MakeDailyLot(Date("2026-12-25"), assets);
    EXPECT_EQ(first.SceneText, again.SceneText);
    EXPECT_EQ(first.CatalogueText, again.CatalogueText);
    EXPECT_EQ(first.SceneFile(), "scenes/Daily-2026-12-25.json");
    EXPECT_EQ(first.CatalogueFile(), "catalogue/levels/daily-2026-12-25.json");

    const nlohmann::json entry = nlohmann::json::parse(first.CatalogueText);
    EXPECT_EQ(entry["fields"]["_saveId"], "daily-2026-12-25");
    EXPECT_EQ(entry["fields"]["_parTime"], first.ParSeconds);
    EXPECT_GT(first.ParSeconds, 0);

    const Daily::DailyLot nextDay = Daily::MakeDailyLot(Date("2026-12-26"), assets);
    // A generator that ignored its date would pass the equality checks above but fail here.
    EXPECT_NE(first.SceneText, nextDay.SceneText);
}

TEST_F(DailyLotTest, AnInstalledLotIsALevelOfTheBuildList) {
    const Daily::DailyLot lot = Daily::MakeDailyLot(Date("2026-01-01"), assets);
    Daily::InstallDailyLot(lot, assets);
    // The second install of the same lot must not add a second entry to the build list, as the
    // count below checks.
    Daily::InstallDailyLot(lot, assets);
    const std::vector<std::string> scenes = assets.BuildList();
    EXPECT_EQ(std::count(scenes.begin(), scenes.end(), "Daily-2026-01-01"), 1);
    EXPECT_EQ(scenes.back(), "Daily-2026-01-01");
    // SceneText is the JSON indented by one space with a closing newline, so the database's copy
    // is dumped the same way to compare.
    EXPECT_EQ(assets.SceneFile("Daily-2026-01-01").dump(1) + "\n", lot.SceneText);
    EXPECT_EQ(assets.Get<Data::LevelData>(lot.CatalogueId()).SaveId(), "daily-2026-01-01");
}

TEST_F(DailyLotTest, ALotWithItsBayWalledOffIsNotWon) {
    const Daily::DailyLot lot = Daily::MakeDailyLot(Date("2026-12-25"), assets);
    nlohmann::json layout = Daily::ProofLayout(lot.Layout)["object"];
    // A wall across the lot between the spawn point and the bay.
    const double z = (lot.Layout.SpawnZ + lot.Layout.BayZ) / 200.0;
    // The sum divided by 200 is the midpoint divided by 100: a spawn at -1200 and a bay at 800
    // would give z = -2. The collider is 60 by 0.5, a long thin bar.
    layout["children"].push_back(
        {{"name", "Blocker"},
         {"transform", {{"position", {0, 0, z}}}},
         {"components", {{{"type", "BoxCollider"}, {"fields", {{"Size", {60, 0.5}}}}}}}});
    const Engine::ObjectTemplate blocked("blocked", "blocked.json", layout);
    const auto& bus = *assets.Get<Data::BusData>("catalogue/buses/city").VehicleTemplate();
    const Daily::BusRun run = Daily::DriveLayout(blocked, bus, assets, 3.0);
    EXPECT_FALSE(run.Won);
    EXPECT_FALSE(run.Problem.empty());
}

/// The generator's proof, as the shipped levels have theirs: thirty days in a row, each lot won
/// by the autopilot with every bus without touching anything (three stars).
class DailyProofTableTest : public DailyLotTest, public ::testing::WithParamInterface<int> {};

TEST_P(DailyProofTableTest, EveryBusWinsTheDaysLotWithThreeStars) {
    DailyDate date = Date("2026-12-01");
    // Parameters 0 to 29 give 1 to 30 December. Day is changed directly, without the check in
    // Parse, and the remainder by 31 keeps it within the month.
    date.Day += GetParam() % 31;
    const Daily::DailyLot lot = Daily::MakeDailyLot(date, assets);
    // The expected count comes from the installer's bus list, so a newly added bus must have a run
    // as well.
    const size_t buses = assets.Json("installers/CollectionInstaller.json")["fields"]["_buses"].size();
    ASSERT_EQ(lot.Runs.size(), buses);
    for (size_t bus = 0; bus < lot.Runs.size(); ++bus) {
        EXPECT_TRUE(lot.Runs[bus].Won) << date.Text() << " bus " << bus << ": " << lot.Runs[bus].Problem;
        EXPECT_EQ(lot.Runs[bus].Hits, 0) << date.Text() << " bus " << bus;
    }
    // The look can be worked out from the date alone, and must agree with the one in the built
    // layout.
    EXPECT_EQ(Daily::LookOf(date), lot.Layout.Look);
}

// Range leaves out its end, so there are 30 cases, named day1 to day30; day1 is parameter 0.
INSTANTIATE_TEST_SUITE_P(December, DailyProofTableTest, ::testing::Range(0, 30),
                         [](const auto& info) { return "day" + std::to_string(info.param + 1); });

} // namespace
