/*
 * Checks how the manager restores achievements from one preference text, lets them listen during a
 * run, and writes them back at its end. A test adds achievements, may put text under the
 * "achievements" key, and calls StartRun. Events or frames then change the progress, and nothing
 * is stored until EndRun or the destruction of the container. The stored form is a list of
 * entries, in the order the achievements were added, whose Data is itself JSON text holding a
 * stage and a progress text. Several tests start the same achievement object more than once, so a
 * start must replace what the earlier run left in it.
 */
#include "achievements/AchievementFixture.hpp"
#include "achievements/CollidedTimesAchievement.hpp"
#include "achievements/FinishLevelsSeasonAchievement.hpp"
#include "achievements/ParkBusTimesAchievement.hpp"
#include "achievements/SpendTimeInGameAchievement.hpp"
#include "core/EventManager.hpp"
#include "platform/engine/Time.hpp"
#include "progress/saving/DataSaver.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace AchievementsTest {
namespace {

using Achievements::CollidedTimesAchievement;
using Achievements::ParkBusTimesAchievement;
using Achievements::SpendTimeInGameAchievement;
using Achievements::Core::AchievementBase;
using Achievements::Core::AchievementManager;
using Stage = AchievementBase::Stage;
using Core::EventManager;

class AchievementManagerTest : public AchievementFixture {};

// With targets of 2, 3 and 100, two collisions finish the first achievement, one win takes the
// second to a third, and the last stays at zero.
TEST_F(AchievementManagerTest, AFirstStartListensAndTheOrderlyEndWritesOneEntryEachInTheExactForm) {
    auto& bump = Add<CollidedTimesAchievement>("bump", "CollidedTimesAchievement", R"("_timesToCollide":2)");
    auto& park = Add<ParkBusTimesAchievement>("park", "ParkBusTimesAchievement", R"("_timesToPark":3)");
    Add("time", "SpendTimeInGameAchievement", R"("_secondsInGame":100)");
    StartRun();
    for (AchievementBase* achievement : achievements) {
        EXPECT_EQ(achievement->GetStage(), Stage::_0);
        EXPECT_EQ(achievement->GetProgressPercentage(), 0.0f);
    }
    EXPECT_TRUE(log.Contains("Achievements initialized"));
    EventManager::Gameplay::OnPlayerCollided();
    EventManager::Gameplay::OnPlayerCollided();
    EventManager::Gameplay::OnPlayerWon();
    EXPECT_TRUE(bump.IsDone());
    EXPECT_FLOAT_EQ(park.GetProgressPercentage(), 1.0f / 3.0f);
    EXPECT_EQ(Stored(), "<none>") << "nothing is written before the end of the run";

    EndRun();
    // Each record is JSON inside a JSON string, hence the escaped quotes. Stage 3 means done and
    // stage 0 not yet done, and the progress is kept as text even for numbers.
    EXPECT_EQ(Stored(), R"({"Data":[{"Id":"bump","Data":"{\"Stage\":3,\"Data\":\"2\"}"},)"
                        R"({"Id":"park","Data":"{\"Stage\":0,\"Data\":\"1\"}"},)"
                        R"({"Id":"time","Data":"{\"Stage\":0,\"Data\":\"0\"}"}]})");
    EXPECT_TRUE(log.Contains("Achievements disposed"));
    // The parking achievement is unfinished and still listening when the run ends, so it is the
    // disposal that has to remove its listener.
    EXPECT_EQ(EventManager::Gameplay::PlayerWon.ListenerCount(), 0u) << "put away at the end";
}

TEST_F(AchievementManagerTest, ADoneAchievementIsRestoredDoneAndNoLongerListens) {
    auto& bump = Add<CollidedTimesAchievement>("bump", "CollidedTimesAchievement");
    StartRun();
    EventManager::Gameplay::OnPlayerCollided();
    EndRun();
    EXPECT_EQ(Stored(), R"({"Data":[{"Id":"bump","Data":"{\"Stage\":3,\"Data\":\"1\"}"}]})");
    EXPECT_EQ(EventManager::Gameplay::PlayerCollided.ListenerCount(), 0u) << "put away although done";

    // A done one is written back with the progress text it was saved with, not a fresh count.
    prefs.SetString("achievements", R"({"Data":[{"Id":"bump","Data":"{\"Stage\":3,\"Data\":\"7\"}"}]})");
    // This second run uses the same object, whose own count is 1. The saved 7 differs from it on
    // purpose, so a fresh count written over the saved text would show.
    StartRun();
    EXPECT_TRUE(bump.IsDone());
    EXPECT_EQ(bump.GetProgressPercentage(), 1.0f);
    EXPECT_EQ(EventManager::Gameplay::PlayerCollided.ListenerCount(), 0u);
    EndRun();
    EXPECT_EQ(Stored(), R"({"Data":[{"Id":"bump","Data":"{\"Stage\":3,\"Data\":\"7\"}"}]})");
}

// The first "bump" entry gives 3 and the later 9 is ignored. No achievement has the id "gone", so
// the write leaves one entry out of three.
TEST_F(AchievementManagerTest, OfTwoEntriesWithTheSameIdTheFirstIsUsedAndUnknownIdsAreDropped) {
    auto& bump = Add<CollidedTimesAchievement>("bump", "CollidedTimesAchievement", R"("_timesToCollide":10)");
    prefs.SetString("achievements", R"({"Data":[{"Id":"gone","Data":"5"},)"
                                    R"({"Id":"bump","Data":"{\"Stage\":0,\"Data\":\"3\"}"},)"
                                    R"({"Id":"bump","Data":"{\"Stage\":0,\"Data\":\"9\"}"}]})");
    StartRun();
    EXPECT_EQ(bump.Count(), 3);
    EndRun();
    EXPECT_EQ(Stored(), R"({"Data":[{"Id":"bump","Data":"{\"Stage\":0,\"Data\":\"3\"}"}]})");
}

TEST_F(AchievementManagerTest, AnEntryTextRestoresACounterAsTheRecordOrTheBareTextAllows) {
    struct Case {
        const char* Entry;
        int Count;
        Stage Expected;
    };
    // The entries are pasted into a JSON string, so their inner quotes carry a backslash already.
    // An unusable progress text costs the stage as well: stage 2 with "x" starts again at stage 0.
    // Stage 9 makes the whole text unusable, so its 4 is not taken either.
    const Case cases[] = {
        {R"(7)", 7, Stage::_0},                               // a bare number
        {R"( 12 )", 12, Stage::_0},                           // white space around it
        {R"(seven)", 0, Stage::_0},                           // not a number: starts over
        {R"({\"Stage\":0,\"Data\":\"4\"})", 4, Stage::_0},    // the record
        {R"({\"Stage\":2,\"Data\":\"x\"})", 0, Stage::_0},    // unusable progress: starts over
        {R"({\"Stage\":9,\"Data\":\"4\"})", 0, Stage::_0},    // no stage 9: not a record
        {R"({\"Stage\":3,\"Data\":\"junk\"})", 0, Stage::_3}, // done, progress not read
    };
    auto& bump =
        Add<CollidedTimesAchievement>("bump", "CollidedTimesAchievement", R"("_timesToCollide":100)");
    for (const Case& c : cases) {
        prefs.SetString("achievements", std::string(R"({"Data":[{"Id":"bump","Data":")") + c.Entry + "\"}]}");
        StartRun();
        EXPECT_EQ(bump.GetStage(), c.Expected) << c.Entry;
        // A done achievement does not read its progress text, so there is no count to compare for
        // stage 3.
        if (c.Expected != Stage::_3) {
            EXPECT_EQ(bump.Count(), c.Count) << c.Entry;
        }
        // Destroying the container ends this run, which also writes the entry. The next case then
        // stores its own text before it starts.
        container.reset();
    }
}

// Stored text that cannot be read whole counts as never earned, but is not lost: before the
// first write over it, it is kept byte for byte beside the preferences, with an error line.
TEST_F(AchievementManagerTest, UnreadableStoredTextGivesStartingStatesAndIsKeptAsideBeforeTheWrite) {
    auto& bump = Add<CollidedTimesAchievement>("bump", "CollidedTimesAchievement", R"("_timesToCollide":9)");
    // Collects the contents of the kept copies and deletes them, so the next round finds just its
    // own. The files are read in binary because the copy must match byte for byte.
    auto takeCopies = [this] {
        std::vector<std::string> kept;
        for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
            if (entry.path().filename().string().starts_with("prefs.json.bad-")) {
                std::ifstream in(entry.path(), std::ios::binary);
                kept.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
                in.close();
                std::filesystem::remove(entry.path());
            }
        }
        return kept;
    };
    // The texts fail at different depths: no JSON at all, a Data that is not a list, a list at the
    // top, entries of the wrong shape, and a known id whose Data is a number instead of text.
    for (const char* text : {"not json", R"({"Data":5})", "[]", R"({"Data":[1,{"Id":4}]})",
                             R"({"Data":[{"Id":"bump","Data":7}]})"}) {
        prefs.SetString("achievements", text);
        // Hides the fixture's log for this round, so the error count below covers one text alone.
        Engine::LogCapture log;
        StartRun();
        EXPECT_EQ(bump.Count(), 0) << text;
        EventManager::Gameplay::OnPlayerCollided();
        EXPECT_EQ(bump.Count(), 1) << "listening after " << text;
        EXPECT_TRUE(log.Errors().empty()) << "nothing is reported before anything is written";
        // The write at the end is what triggers the copy and the single error line. The new text
        // then holds the count of 1 earned in this run.
        EndRun();
        EXPECT_EQ(takeCopies(), std::vector<std::string>{text});
        ASSERT_EQ(log.Errors().size(), 1u) << text;
        EXPECT_THAT(log.Errors()[0], ::testing::HasSubstr("The achievements in "));
        EXPECT_THAT(Stored(), ::testing::HasSubstr(R"({"Id":"bump","Data":"{\"Stage\":0,\"Data\":\"1\"}"})"));
        container.reset();
    }
    prefs.SetString("achievements", "");
    StartRun();
    EndRun();
    EXPECT_TRUE(takeCopies().empty()) << "nothing stored, nothing to keep";
}

// The three stretches are 60 frames each. Without focus, and at time scale 0, they add nothing;
// the last one adds 60 times 1/60 s, so the total is 1 s, give or take the rounding of the sum.
TEST_F(AchievementManagerTest, NoPlayTimeIsCountedWithoutFocusOrWhilePaused) {
    auto& time =
        Add<SpendTimeInGameAchievement>("time", "SpendTimeInGameAchievement", R"("_secondsInGame":100)");
    StartRun();
    world.SetFocus(false);
    Frames(60);
    EXPECT_EQ(time.SecondsCounted(), 0.0f);
    world.SetFocus(true);
    Engine::Time::SetTimeScale(0.0f);
    Frames(60);
    EXPECT_EQ(time.SecondsCounted(), 0.0f);
    Engine::Time::SetTimeScale(1.0f);
    Frames(60);
    EXPECT_NEAR(time.SecondsCounted(), 1.0f, 1e-4f);
}

// The broken achievement stands between two sound ones, so the failure comes when the first is
// restored and the third is not. That shows both what start-up leaves behind and what the end of
// such a run writes.
TEST_F(AchievementManagerTest, ASeasonAchievementWithoutASeasonEndsStartUpAndLosesNoSavedProgress) {
    auto& bump = Add<CollidedTimesAchievement>("bump", "CollidedTimesAchievement", R"("_timesToCollide":5)");
    Add("noseason", "FinishLevelsSeasonAchievement");
    auto& park = Add<ParkBusTimesAchievement>("park", "ParkBusTimesAchievement", R"("_timesToPark":5)");
    prefs.SetString(
        "achievements",
        R"({"Data":[{"Id":"bump","Data":"1"},{"Id":"noseason","Data":""},{"Id":"park","Data":"4"}]})");
    // The container is put together here so that the exception from Start can be caught and its
    // message checked.
    container = std::make_unique<Engine::DiContainer>();
    container->BindInstance(achievements);
    container->BindService<AchievementManager>();
    try {
        container->Start();
        FAIL() << "start-up went through";
    } catch (const Services::DataSaving::ArgumentNullError& e) {
        EXPECT_STREQ(e.what(), "Season is not set for achievement: a/noseason");
    }
    EXPECT_EQ(bump.Count(), 1) << "restored before the failure";
    EXPECT_EQ(park.Count(), 0) << "not restored";
    EXPECT_EQ(EventManager::Gameplay::PlayerWon.ListenerCount(), 0u) << "and not listening";
    EXPECT_FALSE(log.Contains("Achievements initialized"));

    // The run ends: what was not restored is written as it was saved, not reset.
    container.reset();
    // The restored achievement is written in the record form, while the other two keep their saved
    // text unchanged. Writing the parking one from its current state would have turned the saved 4
    // into 0.
    EXPECT_EQ(Stored(), R"({"Data":[{"Id":"bump","Data":"{\"Stage\":0,\"Data\":\"1\"}"},)"
                        R"({"Id":"noseason","Data":""},)"
                        R"({"Id":"park","Data":"4"}]})");
}

// Without achievements the end of the run still writes a valid, empty list instead of leaving the
// key unset.
TEST_F(AchievementManagerTest, AnEmptyArrayStartsAndWritesAnEmptyList) {
    StartRun();
    EndRun();
    EXPECT_EQ(Stored(), R"({"Data":[]})");
}

} // namespace
} // namespace AchievementsTest
