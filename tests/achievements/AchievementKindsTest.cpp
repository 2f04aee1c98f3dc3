/*
 * Runs the counting, season and play-time achievements through a start, some events or frames, and
 * an end, then checks their progress and the stored text. Achievements are added and saved state
 * prepared before StartRun, because that is when saved progress is read. Gameplay events, recorded
 * stars or stepped frames then move the progress, and EndRun writes it to the preferences, where
 * Stored() reads it. The selected level and the culture are static state shared between tests, so
 * the fixture puts both back.
 */
#include "achievements/AchievementFixture.hpp"
#include "achievements/CollidedTimesAchievement.hpp"
#include "achievements/CompleteReverseParkingTimes.hpp"
#include "achievements/FinishLevelsSeasonAchievement.hpp"
#include "achievements/ParkBusTimesAchievement.hpp"
#include "achievements/SpendTimeInGameAchievement.hpp"
#include "core/EventManager.hpp"
#include "core/GameManager.hpp"
#include "core/ServiceInitializer.hpp"
#include "platform/engine/GameObject.hpp"
#include "progress/LevelData.hpp"
#include "progress/LevelsSeasonData.hpp"
#include "progress/saving/Culture.hpp"
#include "progress/saving/PrefsSaver.hpp"

#include <gtest/gtest.h>

namespace AchievementsTest {
namespace {

using namespace Achievements;
using Achievements::Core::AchievementBase;
using ::Core::EventManager;
using Services::SerializedValueTypes::Culture;

class AchievementKindsTest : public AchievementFixture {
protected:
    // The selected level is a static pointer to data this fixture loaded, and the culture is
    // static too. Without the reset, the next test would start with a stale level or with German
    // number rules.
    ~AchievementKindsTest() override {
        ::Core::GameManager::ResetStaticState();
        Culture::SetCurrentForTests(std::nullopt);
    }

    // The id serves as both asset name and save id, so levels with different ids keep separate
    // star records. The scene name can be the same throughout because no scene is loaded here.
    Data::LevelData& Level(const std::string& id, bool reverse) {
        dir.Write("l/" + id + ".json", R"({"type":"LevelData","fields":{"_saveId":")" + id +
                                           R"(","_sceneName":"L","_isReverseParking":)" +
                                           (reverse ? "true" : "false") + "}}");
        return assets.Get<Data::LevelData>("l/" + id);
    }

    /// The save store, started as the services object starts it.
    void StartSaveStore() {
        // Both components go in before EndConstruction, and the Step gives them a frame before a
        // test records stars.
        auto& root = world.BeginConstruction("Services");
        root.AddComponent<::Core::ServiceInitializer>();
        root.AddComponent<Services::DataSaving::PrefsSaver>();
        world.EndConstruction(root);
        Step();
    }
};

TEST_F(AchievementKindsTest, ACountingAchievementWithTargetOneIsDoneAtTheFirstEventAndThenStops) {
    auto& bump = Add<CollidedTimesAchievement>("bump", "CollidedTimesAchievement");
    auto& park = Add<ParkBusTimesAchievement>("park", "ParkBusTimesAchievement");
    StartRun();
    EventManager::Gameplay::OnPlayerCollided();
    EXPECT_TRUE(bump.IsDone());
    EXPECT_FALSE(park.IsDone()) << "a collision is not a win";
    EventManager::Gameplay::OnPlayerWon();
    // Both achievements are done after their first event, so this collision and the win after it
    // must leave the counts at 1.
    EventManager::Gameplay::OnPlayerCollided();
    EventManager::Gameplay::OnPlayerWon();
    EXPECT_EQ(bump.Count(), 1);
    EXPECT_EQ(park.Count(), 1);
    EXPECT_TRUE(park.IsDone());
}

// A target of 5 keeps both achievements listening through the three wins. The plain one counts 3,
// while the reverse one counts just the last.
TEST_F(AchievementKindsTest, OnlyWinsOfAReverseParkingLevelCountForTheReverseAchievement) {
    auto& reverse =
        Add<CompleteReverseParkingTimes>("reverse", "CompleteReverseParkingTimes", R"("_timesToPark":5)");
    auto& park = Add<ParkBusTimesAchievement>("park", "ParkBusTimesAchievement", R"("_timesToPark":5)");
    Data::LevelData& forwards = Level("fwd", false);
    Data::LevelData& backwards = Level("rev", true);
    StartRun();
    // A win without a selected level must neither crash nor count as a reverse one.
    EventManager::Gameplay::OnPlayerWon(); // no level selected
    ::Core::GameManager::SetSelectedLevel(&forwards);
    EventManager::Gameplay::OnPlayerWon();
    EXPECT_EQ(reverse.Count(), 0);
    ::Core::GameManager::SetSelectedLevel(&backwards);
    EventManager::Gameplay::OnPlayerWon();
    EXPECT_EQ(reverse.Count(), 1);
    EXPECT_EQ(park.Count(), 3);
}

// No win is raised in this test: writing a level's star record is what moves the season forward.
TEST_F(AchievementKindsTest, TheSeasonIsDoneWhenTheRecordGivingTheLastStarIsWritten) {
    std::string levels;
    for (const char* id : {"a", "b", "c", "d"}) {
        Level(id, false);
        levels += std::string(levels.empty() ? "" : ",") + "\"l/" + id + "\"";
    }
    dir.Write("s/season.json", R"({"type":"LevelsSeasonData","fields":{"_levels":[)" + levels + "]}}");
    auto& season = Add<FinishLevelsSeasonAchievement>("season", "FinishLevelsSeasonAchievement",
                                                      R"("_season":"s/season")");
    // The store has to run before stars are recorded, and the first stars are recorded before
    // StartRun, so the achievement must pick up records older than itself.
    StartSaveStore();
    const std::vector<Data::LevelData*>& level = assets.Get<Data::LevelsSeasonData>("s/season").Levels();
    level[0]->TrySetRecordedStars(3);
    level[1]->TrySetRecordedStars(3);
    level[2]->TrySetRecordedStars(2);
    StartRun();
    // Four levels of three stars make 12, and 3 + 3 + 2 are held so far. The next two records
    // bring 9 and then 11, still not done, and the last one brings 12.
    EXPECT_FLOAT_EQ(season.GetProgressPercentage(), 8.0f / 12.0f);
    level[2]->TrySetRecordedStars(3);
    level[3]->TrySetRecordedStars(2);
    EXPECT_FALSE(season.IsDone());
    level[3]->TrySetRecordedStars(3);
    EXPECT_TRUE(season.IsDone());
    EndRun();
    // The progress text is empty because the stars live in the level records, not in this entry.
    EXPECT_EQ(Stored(), R"({"Data":[{"Id":"season","Data":"{\"Stage\":3,\"Data\":\"\"}"}]})");
}

TEST_F(AchievementKindsTest, PlayTimeIsWrittenAndReadInTheInvariantCultureAndCountersInTheDevicesOwn) {
    // German uses a decimal comma, so 12.5 read by the device's rules would not come out as twelve
    // and a half. The counter's 1234 must come back without a group separator.
    Culture::SetCurrentForTests(Culture::FromLocaleName("de_DE.UTF-8"));
    auto& time =
        Add<SpendTimeInGameAchievement>("time", "SpendTimeInGameAchievement", R"("_secondsInGame":60)");
    auto& bump =
        Add<CollidedTimesAchievement>("bump", "CollidedTimesAchievement", R"("_timesToCollide":5000)");
    prefs.SetString("achievements", R"({"Data":[{"Id":"time","Data":"{\"Stage\":0,\"Data\":\"12.5\"}"},)"
                                    R"({"Id":"bump","Data":"{\"Stage\":0,\"Data\":\"1234\"}"}]})");
    StartRun();
    EXPECT_EQ(time.SecondsCounted(), 12.5f);
    EXPECT_EQ(bump.Count(), 1234);
    EXPECT_FLOAT_EQ(time.GetProgressPercentage(), 12.5f / 60.0f);
    EndRun();
    EXPECT_EQ(Stored(), R"({"Data":[{"Id":"time","Data":"{\"Stage\":0,\"Data\":\"12.5\"}"},)"
                        R"({"Id":"bump","Data":"{\"Stage\":0,\"Data\":\"1234\"}"}]})");
}

// NaN can pass as a floating-point text, but a sum that starts from it would never reach the
// target, so counting has to begin at 0.
TEST_F(AchievementKindsTest, PlayTimeIsDoneOnceTheSecondsAreReachedAndAnUnfiniteTextStartsOver) {
    auto& time =
        Add<SpendTimeInGameAchievement>("time", "SpendTimeInGameAchievement", R"("_secondsInGame":0.5)");
    prefs.SetString("achievements", R"({"Data":[{"Id":"time","Data":"NaN"}]})");
    StartRun();
    EXPECT_EQ(time.SecondsCounted(), 0.0f);
    // At 60 frames a second the target of 0.5 s is 30 frames. Checking at 29 and at 31 leaves a
    // frame on either side for rounding.
    Frames(29);
    EXPECT_FALSE(time.IsDone());
    Frames(2);
    EXPECT_TRUE(time.IsDone());
}

} // namespace
} // namespace AchievementsTest
