// "Watch best run" plays the kept replay inside the running game: the bus drives as the replay
// says, nothing of the watched run reaches the player's data, and the game comes back to the
// preparation screen with the watched level and bus.
#include "achievements/core/AchievementBase.hpp"
#include "app/GameSession.hpp"
#include "app/ScriptHost.hpp"
#include "core/EventManager.hpp"
#include "core/FloatVariable.hpp"
#include "core/GameManager.hpp"
#include "core/IntVariable.hpp"
#include "core/VariableInstallId.hpp"
#include "core/Watching.hpp"
#include "harness/RunProgram.hpp"
#include "harness/TempDir.hpp"
#include "platform/adsdk/AdSdk.hpp"
#include "platform/di/DiContainer.hpp"
#include "platform/engine/Clock.hpp"
#include "platform/engine/SceneManager.hpp"
#include "platform/engine/World.hpp"
#include "platform/input/InputScript.hpp"
#include "platform/input/ScriptPlayer.hpp"
#include "platform/prefs/PreferenceStore.hpp"
#include "platform/ui/UiSystem.hpp"
#include "progress/BusData.hpp"
#include "progress/LevelData.hpp"
#include "ui/menu/PreparationScreen.hpp"

#include <gmock/gmock.h>
#include <nlohmann/json.hpp>

#include <map>
#include <memory>

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

/// The preparation screen with s1-02 and the city bus, then Watch.
constexpr const char* TO_WATCH = "wait-scene 1\n"
                                 "+0.7 click MainMenu/PlayBtn\n"
                                 "+0.5 click SeasonLevelList/Item1\n"
                                 "+0.5 click PreparationScreen/WatchBtn\n";
constexpr const char* KEPT_REPLAY = "data/replays/s1-02.bus0.txt";
constexpr const char* KEPT_GHOST = "data/ghosts/s1-02.bus0.ghost";

/// A data folder after a win of s1-02 with the city bus (its records, ghost and replay), made
/// once for the suite; each test watches in a copy of its own.
class WatchRunTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        won = new Testing::TempDir;
        const std::string example = std::string(BUSBAY_SOURCE_ASSETS) + "/../examples/park-s1-02.txt";
        auto run = Testing::RunBusbay({"--headless", "--level", "s1-02", "--script", example, "--data-dir",
                                       (won->Path() / "data").string(), "--assets", BUSBAY_SOURCE_ASSETS},
                                      won->Path(), Testing::HANG_GUARD_SECONDS);
        ASSERT_EQ(run.ExitCode, 0) << run.Err;
        ASSERT_THAT(run.LastLine(), HasSubstr(R"("result":"won","stars":3,"time":18.917)"));
    }
    static void TearDownTestSuite() {
        delete won;
        won = nullptr;
    }
    void SetUp() override {
        ASSERT_NE(won, nullptr);
        std::filesystem::copy(won->Path() / "data", scratch.Path() / "data",
                              std::filesystem::copy_options::recursive);
    }

    /// The player's data as files: what watching must leave byte for byte.
    std::map<std::string, std::string> PlayersFiles() const {
        return {{"prefs.json", scratch.Read("data/prefs.json")},
                {"ghost", scratch.Read(KEPT_GHOST)},
                {"replay", scratch.Read(KEPT_REPLAY)}};
    }

    /// Runs the program headless on `script` in the test's data folder.
    Testing::ProgramResult RunScript(const std::string& script) {
        scratch.Write("script.txt", script);
        return Testing::RunBusbay(
            {"--headless", "--script", "script.txt", "--data-dir", "data", "--assets", BUSBAY_SOURCE_ASSETS},
            scratch.Path(), Testing::HANG_GUARD_SECONDS, scratch.Path());
    }

    static Testing::TempDir* won;
    Testing::TempDir scratch;
};

Testing::TempDir* WatchRunTest::won = nullptr;

/// Every achievement's saved text, as it stands in memory.
std::vector<std::string> AchievementTexts(const Engine::DiContainer& container) {
    std::vector<std::string> texts;
    for (const auto* achievement :
         container.Resolve<const std::vector<Achievements::Core::AchievementBase*>>()) {
        texts.push_back(achievement->GetData());
    }
    return texts;
}

TEST_F(WatchRunTest, AWatchedReplayWinsAsItsReplaySaysAndLeavesThePlayersDataAsItWas) {
    const std::string header = scratch.Read(KEPT_REPLAY);
    ASSERT_THAT(header, HasSubstr("# time: 18.917\n# stars: 3\n"));
    const std::map<std::string, std::string> before = PlayersFiles();

    App::Options options;
    options.Assets = BUSBAY_SOURCE_ASSETS;
    options.DataDir = scratch.Path() / "data";
    options.Headless = true;
    Engine::VirtualClock clock;
    {
        App::GameSession session(options, clock);
        Engine::World& world = session.World();
        const Engine::InputScript script = Engine::InputScript::Parse(TO_WATCH);
        App::ScriptHost host(world, session.Input(), session.Prefs());
        Engine::ScriptPlayer player(script, host);
        world.AddFrameHook(Engine::FramePhase::Input, [&] {
            player.Step(world.GetTime().RealTime);
            session.Ui().ProcessInput();
        });
        session.Ui().SetPainted(false);

        // The achievements as they stood when Watch was pressed: taken after every frame until
        // the watching begins.
        std::vector<std::string> atWatch;
        bool watched = false;
        world.AddFrameHook(Engine::FramePhase::AfterLateUpdate, [&] {
            watched = watched || Core::Watching::IsOn();
            if (!watched) {
                atWatch = AchievementTexts(session.Container());
            }
        });
        using Variables::VariableInstallId;
        std::optional<std::pair<int, float>> result;
        std::optional<bool> ended;
        Core::EventManager::Gameplay::PlayerWon.SubscribeCallable(&result, 0, [&] {
            ended = true;
            result = {session.Container()
                          .Resolve<Variables::IntVariable>(VariableInstallId::LevelStarsAmount)
                          .Value(),
                      session.Container()
                          .Resolve<Variables::FloatVariable>(VariableInstallId::LevelPlayTime)
                          .Value()};
        });
        Core::EventManager::Gameplay::PlayerLost.SubscribeCallable(&result, 1, [&] { ended = false; });
        std::vector<std::string> popupsAtEnd;
        // The achievements in the frame the watching ended (play time counts again from there).
        std::vector<std::string> afterWatch;

        session.Start(std::nullopt);
        // Until the game is back on the menu with the watching over, or a minute of play.
        bool back = false;
        for (int frame = 0; frame < 60 * 60 && !back; ++frame) {
            clock.Advance(1.0 / 60.0);
            world.Step();
            if (ended && popupsAtEnd.empty() && world.Scenes().ActiveBuildIndex() >= 2) {
                popupsAtEnd = session.Ui().VisiblePopups();
                popupsAtEnd.push_back("(none)");
            }
            if (watched && !Core::Watching::IsOn() && afterWatch.empty()) {
                afterWatch = AchievementTexts(session.Container());
            }
            back = !afterWatch.empty() && session.Ui().ActiveScreen() == "PreparationScreen";
        }
        Core::EventManager::Gameplay::PlayerWon.UnsubscribeCallable(&result, 0);
        Core::EventManager::Gameplay::PlayerLost.UnsubscribeCallable(&result, 1);

        ASSERT_TRUE(back) << "still on " << session.Ui().ActiveScreen();
        ASSERT_EQ(ended, true);
        EXPECT_EQ(result->first, 3);
        EXPECT_NEAR(result->second, 18.917f, 0.0005f);
        // No result popup claims a record for it.
        EXPECT_EQ(popupsAtEnd, std::vector<std::string>{"(none)"});

        // The level card of the watched level and bus, and nothing of the player's changed.
        auto& preparation = session.Container().Resolve<UI::Menu::PreparationScreen>();
        ASSERT_NE(preparation.SelectedLevel(), nullptr);
        EXPECT_EQ(preparation.SelectedLevel()->SaveId(), "s1-02");
        EXPECT_EQ(Core::GameManager::SelectedBus,
                  session.Container().Resolve<const std::vector<Data::BusData*>>().front());
        EXPECT_EQ(afterWatch, atWatch);
        EXPECT_EQ(PlayersFiles(), before);
        EXPECT_EQ(session.Ads().ShownCount(), 0);
    }
    Core::GameManager::ResetStaticState();
}

TEST_F(WatchRunTest, ThePlayersOwnDrivingKeysAreIgnoredWhileWatching) {
    // Reverse, left and the handbrake held from the start of the watched level to its end.
    auto run = RunScript(std::string(TO_WATCH) +
                         "wait-scene 2\ndown S\ndown Left\ndown Space\ndown Down\n"
                         "wait-log Replay: the best run of --for 60\n"
                         "up S\nup Left\nup Space\nup Down\nwait-scene 1 --for 30\n+1 quit\n");
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_THAT(run.Err, HasSubstr("Replay: the best run of s1-02 with bus 0 won: 3 stars, 18.917 s (its "
                                   "replay says 3 stars, 18.917 s)"));
    EXPECT_THAT(run.LastLine(), HasSubstr(R"("screen":"PreparationScreen")"));
}

TEST_F(WatchRunTest, LeavingAWatchedReplayMidRunReturnsToThePreparationScreen) {
    struct Case {
        const char* Name;
        const char* Leave;
    };
    for (const Case& c : {Case{"Escape", "+3 tap Escape\n"},
                          Case{"pause and menu", "+3 focus lost\n+0.5 click PauseScreen/MenuBtn\n"}}) {
        std::filesystem::remove_all(scratch.Path() / "data");
        std::filesystem::copy(won->Path() / "data", scratch.Path() / "data",
                              std::filesystem::copy_options::recursive);
        const std::string records =
            Engine::PreferenceStore(scratch.Path() / "data/prefs.json").GetString("StoredData", "");
        auto run =
            RunScript(std::string(TO_WATCH) + "wait-scene 2\n" + c.Leave +
                      "wait-scene 1 --for 30\n+1 click PreparationScreen/PlayBtn\nwait-scene 2\n+1 quit\n");
        ASSERT_EQ(run.ExitCode, 0) << c.Name << ": " << run.Err;
        EXPECT_THAT(run.Err, Not(HasSubstr("Replay: the best run of"))) << c.Name;
        // Back on the card of s1-02: Play starts that level, and it is the player's own again.
        const nlohmann::json summary = nlohmann::json::parse(run.LastLine());
        EXPECT_EQ(summary["level"], "s1-02") << c.Name;
        EXPECT_EQ(summary["screen"], "Overlay") << c.Name;
        EXPECT_EQ(Engine::PreferenceStore(scratch.Path() / "data/prefs.json").GetString("StoredData", ""),
                  records)
            << c.Name;
        EXPECT_THAT(run.Err, HasSubstr("Ghost: the best run of s1-02 with bus 0 took")) << c.Name;
    }
}

} // namespace
