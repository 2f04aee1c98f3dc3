/*
 * Drives the static DataSaver interface through its life: no store, a component that was never
 * started, a ready store, a second store and a shutdown. Tests start a PrefsSaver through the
 * fixture when they need one, then look at the stored JSON, the log or the error text. The store
 * is shared static state, so what a call does depends on whether a store has been started before
 * it.
 */
#include "progress/saving/DataSaver.hpp"

#include "progress/SaveFixture.hpp"
#include "progress/saving/PrefsSaver.hpp"
#include "progress/saving/SerializedValueBase.hpp"

#include <gmock/gmock.h>

namespace {

using Services::DataSaving::DataSaver;
using Services::DataSaving::PrefsSaver;
using Services::SerializedValueTypes::MakeValue;
using ::testing::HasSubstr;
using Testing::TestKey;

class DataSaverTest : public Testing::SaveFixture {};

// Returns the message of the exception `f` throws, or an empty string when it throws nothing, so
// comparing with a full message also proves that something was thrown.
std::string ErrorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

TEST_F(DataSaverTest, FreshInstallationStartsEmptyAndTheFirstWritePersistsOneEntry) {
    StartStore<PrefsSaver>();
    ASSERT_TRUE(DataSaver::IsReady());
    TestKey key("LevelData", "bts1-01st");
    EXPECT_EQ(DataSaver::GetValueCustomKey(&key), nullptr);
    EXPECT_THAT(log.Infos(), ::testing::Contains("Loaded PP data collection of size: 0"));

    DataSaver::SetValueCustomKey(&key, MakeValue(int32_t{3}));
    EXPECT_EQ(Stored(), R"({"Data":[{"KeyType":"LevelData","KeyValue":"bts1-01st",)"
                        R"("Type":"Services.SerializedValueTypes.SerializedInt","Data":"3"}]})");
    EXPECT_EQ(AsInt(DataSaver::GetValueCustomKey(&key)), 3);
}

TEST_F(DataSaverTest, RecordsSurviveARestart) {
    StartStore<PrefsSaver>();
    TestKey key("LevelData", "sts1-02bt");
    DataSaver::SetValueCustomKey(&key, MakeValue(int32_t{41}));
    // The first store has to be gone before another world starts its own, because a second active
    // store is refused.
    world.Shutdown();
    EXPECT_FALSE(DataSaver::IsReady());

    Engine::VirtualClock clock2;
    Engine::World world2(clock2, world.Context());
    // A new store object on the same file: 41 can be read back only if it reached prefs.json, not
    // from the memory of `prefs`.
    Engine::PreferenceStore reopened(dir.Path() / "prefs.json");
    Engine::PreferenceStore::SetCurrent(&reopened);
    auto& root = world2.BeginConstruction("Services");
    root.AddComponent<Core::ServiceInitializer>();
    root.AddComponent<PrefsSaver>();
    world2.EndConstruction(root);
    EXPECT_EQ(AsInt(DataSaver::GetValueCustomKey(&key)), 41);
    world2.Shutdown();
    // `reopened` is a local, so the fixture's store is made current again before it goes out of
    // scope.
    Engine::PreferenceStore::SetCurrent(&prefs);
}

TEST_F(DataSaverTest, ValueOperationsNeedAStartedStore) {
    TestKey key("LevelData", "x");
    EXPECT_EQ(ErrorOf([&] { DataSaver::GetValueCustomKey(&key); }),
              "No DataSaver existing! Please ensure to have DataSaver prefab on Init scene!");

    // The component exists but its services object has not started it.
    world.CreateGameObject("Loose").AddComponent<PrefsSaver>();
    EXPECT_EQ(ErrorOf([&] { DataSaver::SetValueCustomKey(&key, MakeValue(true)); }),
              "DataSaver is not initialized yet! Please, use await function WaitForInitialization\n"
              "OR use method ExecuteOnInit");
    // The store is still not started here, yet the complaint is about the key: null is checked
    // ahead of readiness.
    EXPECT_EQ(ErrorOf([] { DataSaver::GetValueCustomKey(nullptr); }), "Key can't be null!");
    EXPECT_TRUE(Stored().empty()) << "nothing is written";
}

TEST_F(DataSaverTest, ASecondStoreIsRefusedAndTheFirstKeepsWorking) {
    StartStore<PrefsSaver>();
    // Drops the lines of the first start, so the single error counted below belongs to the second
    // store.
    log.Clear();
    auto& other = world.BeginConstruction("MoreServices");
    other.AddComponent<Core::ServiceInitializer>();
    other.AddComponent<PrefsSaver>();
    world.EndConstruction(other);
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_EQ(
        log.Errors()[0],
        "Failed to init service PrefsSaver. Reason: Trying to initialize second instance of "
        "DataSaver!\n Already active: Services on scene DontDestroyOnLoad\n Trying to init: MoreServices "
        "on scene Untitled");
    TestKey key("LevelData", "k");
    DataSaver::SetValueCustomKey(&key, MakeValue(int32_t{1}));
    EXPECT_EQ(AsInt(DataSaver::GetValueCustomKey(&key)), 1);
}

TEST_F(DataSaverTest, ExecuteOnInitRunsAtOnceWhenReadyAndAbout100MsAfterStartUpOtherwise) {
    int early = 0;
    DataSaver::ExecuteOnInit([&] { ++early; });
    Step(5);
    EXPECT_EQ(early, 0);
    StartStore<PrefsSaver>();
    double readyAt = world.GetTime().RealTime;
    // Bounded by one second of world time, so an action that is never run ends in a failed check
    // rather than an endless loop.
    while (early == 0 && world.GetTime().RealTime < readyAt + 1.0) {
        Step();
    }
    EXPECT_EQ(early, 1);
    EXPECT_LE(world.GetTime().RealTime - readyAt, 0.1 + 1e-6);

    int late = 0;
    DataSaver::ExecuteOnInit([&] { ++late; });
    EXPECT_EQ(late, 1) << "a ready store runs the action before ExecuteOnInit returns";
    Step(20);
    // Twenty more frames show that neither action is run a second time.
    EXPECT_EQ(early, 1);
    EXPECT_EQ(late, 1);
}

TEST_F(DataSaverTest, AFailingActionIsLoggedAndNeverReachesTheCaller) {
    StartStore<PrefsSaver>();
    // With a ready store the action runs inside this call, so an uncaught exception would come
    // straight out of it.
    EXPECT_NO_THROW(DataSaver::ExecuteOnInit([] { throw std::runtime_error("listener broke"); }));
    EXPECT_THAT(log.Errors(), ::testing::Contains(HasSubstr("listener broke")));
}

TEST_F(DataSaverTest, WaitForInitializationCompletesOnceReady) {
    Engine::Task<> wait = DataSaver::WaitForInitialization();
    Step(3);
    EXPECT_FALSE(wait.IsDone());
    StartStore<PrefsSaver>();
    Step(7);
    EXPECT_TRUE(wait.IsDone());
    EXPECT_TRUE(DataSaver::WaitForInitialization().IsDone()) << "complete at once when ready";
}

TEST_F(DataSaverTest, ActionWaitingWhenTheApplicationStopsNeverRuns) {
    int calls = 0;
    DataSaver::ExecuteOnInit([&] { ++calls; });
    Step(2);
    // No store was ever started, so the action is still waiting when the world goes down.
    world.Shutdown();
    EXPECT_EQ(calls, 0);
}

} // namespace
