/*
 * Checks how a level's best stars and best time are recorded, announced and saved. The fixture
 * starts a backend that keeps the text of each save in memory, and subscribes a counter to the
 * level's DataUpdated event. Tests report wins through Win and then compare the level's values,
 * the number of updates and the sequence of saved documents. Saves and updates are counted apart
 * because one win can cause more of the former than of the latter.
 */
#include "progress/LevelData.hpp"

#include "progress/LevelsSeasonData.hpp"
#include "progress/SaveFixture.hpp"
#include "progress/saving/SerializedValueBase.hpp"

#include <gmock/gmock.h>

namespace {

using Data::LevelData;
using Services::DataSaving::DataSaver;
using Services::DataSaving::DataSaverData;

/// A backend that remembers every document it was asked to save.
class RecordingSaver final : public DataSaver {
    BUSBAY_COMPONENT(RecordingSaver)
public:
    std::vector<std::string> Saved;

protected:
    // Nothing is ever loaded, so each test begins with a level that was never won.
    DataSaverData LoadData() override { return DataSaverData(); }
    // Keeps the serialized text rather than the data, so an entry shows the document as it stood
    // at that save.
    void SaveData(const DataSaverData& data) override { Saved.push_back(data.Serialize()); }
    void ClearData() override {}
};

struct UpdateCounter {
    int Calls = 0;
    void OnUpdated() { ++Calls; }
};

class LevelDataTest : public Testing::SaveFixture {
protected:
    LevelDataTest()
        : saver(StartStore<RecordingSaver>()) {
        level = &assets.Get<LevelData>("catalogue/levels/s1-01");
        level->DataUpdated.Subscribe(&counter, &UpdateCounter::OnUpdated);
    }
    // The event was given a pointer to `counter`, which is destroyed with the fixture, so it is
    // unsubscribed first.
    ~LevelDataTest() override { level->DataUpdated.Unsubscribe(&counter, &UpdateCounter::OnUpdated); }

    /// A win as the level controller reports it.
    void Win(int stars, int seconds) {
        // The time is offered only once the stars are accepted; a win with fewer stars must not
        // touch the time that belongs to the better one.
        if (level->TrySetRecordedStars(stars)) {
            level->SetBestTime(seconds);
        }
    }

    RecordingSaver& saver;
    LevelData* level = nullptr;
    UpdateCounter counter;
};

TEST_F(LevelDataTest, NeverWonLevelHasNoStarsAndNoBestTime) {
    EXPECT_EQ(level->GetRecordedStars(), 0);
    EXPECT_EQ(level->GetBestTime(), -1);
    EXPECT_EQ(level->StarSaveKey().GetDataSaveID(), "LevelData");
    EXPECT_EQ(level->StarSaveKey().GetDataSaveKey(), "bts1-01st");
    EXPECT_EQ(level->BestTimeSaveKey().GetDataSaveKey(), "sts1-01bt");
    EXPECT_EQ(&level->StarSaveKey(), &level->StarSaveKey()) << "made once and kept";
}

// Accepting more stars first resets the time to -1, so an old time never stands beside new stars.
// The reset is saved but not announced, which makes three saves and two updates. It also creates
// the time record first, and later writes change the records in place, so time stays ahead of
// stars.
TEST_F(LevelDataTest, FirstWinWritesTimeResetThenStarsThenTime) {
    Win(2, 40);
    const std::string time =
        R"({"KeyType":"LevelData","KeyValue":"sts1-01bt","Type":"Services.SerializedValueTypes.SerializedInt","Data":)";
    const std::string stars =
        R"({"KeyType":"LevelData","KeyValue":"bts1-01st","Type":"Services.SerializedValueTypes.SerializedInt","Data":)";
    EXPECT_EQ(saver.Saved, (std::vector<std::string>{
                               R"({"Data":[)" + time + R"("-1"}]})",
                               R"({"Data":[)" + time + R"("-1"},)" + stars + R"("2"}]})",
                               R"({"Data":[)" + time + R"("40"},)" + stars + R"("2"}]})",
                           }));
    EXPECT_EQ(counter.Calls, 2);
    EXPECT_EQ(level->GetRecordedStars(), 2);
    EXPECT_EQ(level->GetBestTime(), 40);
}

TEST_F(LevelDataTest, AWinInABatchIsSavedAsOneDocumentAtItsEnd) {
    {
        // As the level controller records a win.
        Engine::PreferenceStore::Batch oneWrite(&prefs);
        // The same three writes as in an unbatched first win, but the -1 never gets saved: the one
        // document holds the final 40.
        Win(2, 40);
        EXPECT_TRUE(saver.Saved.empty());
        EXPECT_EQ(level->GetBestTime(), 40) << "read from memory meanwhile";
    }
    EXPECT_EQ(saver.Saved,
              (std::vector<std::string>{
                  R"({"Data":[{"KeyType":"LevelData","KeyValue":"sts1-01bt","Type":"Services.)"
                  R"(SerializedValueTypes.SerializedInt","Data":"40"},{"KeyType":"LevelData",)"
                  R"("KeyValue":"bts1-01st","Type":"Services.SerializedValueTypes.SerializedInt",)"
                  R"("Data":"2"}]})",
              }));
    EXPECT_EQ(counter.Calls, 2);
}

// A second win on top of a record of 2 stars in 40 seconds, with what should stand afterwards and
// how many updates and saves that win alone may cause.
struct LaterWin {
    const char* Name;
    int Stars;
    int Seconds;
    int ExpectStars;
    int ExpectTime;
    int ExpectUpdates;
    size_t ExpectWrites;
};

class LaterWinTest : public LevelDataTest, public ::testing::WithParamInterface<LaterWin> {};

TEST_P(LaterWinTest, KeepsTheBestStarsAndTheirShortestTime) {
    Win(2, 40);
    // Forgets the saves and updates of the first win, so the expected counts cover the later one
    // alone.
    saver.Saved.clear();
    counter.Calls = 0;
    const LaterWin& w = GetParam();
    Win(w.Stars, w.Seconds);
    EXPECT_EQ(level->GetRecordedStars(), w.ExpectStars);
    EXPECT_EQ(level->GetBestTime(), w.ExpectTime);
    EXPECT_EQ(counter.Calls, w.ExpectUpdates);
    EXPECT_EQ(saver.Saved.size(), w.ExpectWrites);
}

// Equal stars are written and announced again, even when the time is no better: 2 stars in 45
// seconds gives one update and one save, and 40 stays. A faster 33 adds one of each. With 3 stars
// the old 40 is reset first, so the slower 55 is kept, at the cost of a third save. Fewer stars
// change nothing.
INSTANTIATE_TEST_SUITE_P(Cases, LaterWinTest,
                         ::testing::Values(LaterWin{"SameStarsSlower", 2, 45, 2, 40, 1, 1},
                                           LaterWin{"SameStarsSameTime", 2, 40, 2, 40, 1, 1},
                                           LaterWin{"SameStarsFaster", 2, 33, 2, 33, 2, 2},
                                           LaterWin{"MoreStarsSlower", 3, 55, 3, 55, 2, 3},
                                           LaterWin{"FewerStars", 1, 10, 2, 40, 0, 0}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(LevelDataTest, FewerStarsAreRefused) {
    Win(3, 50);
    EXPECT_FALSE(level->TrySetRecordedStars(1));
}

TEST_F(LevelDataTest, FailingListenerNeverReachesTheWinner) {
    // This listener throws on the stars update and again on the time update, yet both values must
    // be stored.
    level->DataUpdated.SubscribeCallable(this, 1, [] { throw std::runtime_error("screen broke"); });
    EXPECT_NO_THROW(Win(3, 30));
    EXPECT_EQ(level->GetRecordedStars(), 3);
    EXPECT_EQ(level->GetBestTime(), 30);
    level->DataUpdated.UnsubscribeCallable(this, 1);
}

TEST_F(LevelDataTest, LevelsKeepSeparateRecords) {
    auto& other = assets.Get<LevelData>("catalogue/levels/s1-02");
    Win(3, 30);
    EXPECT_EQ(other.GetRecordedStars(), 0);
    EXPECT_EQ(other.GetBestTime(), -1);
    ASSERT_TRUE(other.TrySetRecordedStars(1));
    EXPECT_EQ(level->GetRecordedStars(), 3);
}

TEST_F(LevelDataTest, NextLevelFollowsTheSeasonThatListedIt) {
    // Must be asked before the season is fetched below, since loading the season is what links its
    // levels together.
    EXPECT_EQ(level->GetNextLevel(), nullptr) << "no season has listed it yet";
    auto& season = assets.Get<Data::LevelsSeasonData>("catalogue/seasons/s1");
    const auto& levels = season.Levels();
    ASSERT_EQ(levels.size(), 5u);
    EXPECT_EQ(levels[0], level);
    EXPECT_EQ(level->Season(), &season);
    EXPECT_EQ(level->GetNextLevel(), levels[1]);
    EXPECT_EQ(levels[2]->GetNextLevel(), levels[3]);
    EXPECT_EQ(levels[4]->GetNextLevel(), nullptr) << "the last level of a season has none";
    EXPECT_TRUE(levels[2]->IsReverseParking());
}

} // namespace
