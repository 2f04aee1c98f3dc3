// The daily lot from the command line and the menu: written as level files, played by id, its
// records kept under that id like any level's.
#include "app/GameSession.hpp"
#include "core/GameManager.hpp"
#include "harness/RunProgram.hpp"
#include "harness/TempDir.hpp"
#include "platform/engine/Clock.hpp"
#include "platform/engine/GameObject.hpp"
#include "platform/engine/Log.hpp"
#include "platform/engine/Transform.hpp"
#include "platform/engine/World.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/Text.hpp"
#include "ui/UIManager.hpp"
#include "ui/base/UIScreen.hpp"

#include <gmock/gmock.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using ::testing::HasSubstr;

// The tests run the program as a separate process. What one run saves reaches the next through the
// data folder inside `scratch`, which is new for each test.
class DailyRunTest : public ::testing::Test {
protected:
    /// A game run, or a `save` command, on the sources' assets and the scratch data folder.
    Testing::ProgramResult Play(std::vector<std::string> args) {
        // The folders go at the end, so that a subcommand such as `save show` keeps its place at
        // the front.
        args.insert(args.end(),
                    {"--assets", BUSBAY_SOURCE_ASSETS, "--data-dir", (scratch.Path() / "data").string()});
        return Testing::RunBusbay(args, scratch.Path(), Testing::HANG_GUARD_SECONDS);
    }
    Testing::ProgramResult Daily(std::vector<std::string> args) {
        // The subcommand must come first, so here the common words go in front. No data folder is
        // passed, because these runs write to the folder given by --out.
        args.insert(args.begin(), {"daily", "--assets", BUSBAY_SOURCE_ASSETS});
        return Testing::RunBusbay(args, scratch.Path(), Testing::HANG_GUARD_SECONDS);
    }
    Testing::TempDir scratch;
};

TEST_F(DailyRunTest, TheCommandWritesTheSameLevelFilesEveryTime) {
    auto first = Daily({"--date", "2026-12-25", "--out", (scratch.Path() / "a").string()});
    ASSERT_EQ(first.ExitCode, 0) << first.Err;
    auto second = Daily({"--date", "2026-12-25", "--out", (scratch.Path() / "b").string()});
    ASSERT_EQ(second.ExitCode, 0) << second.Err;
    // The scene and the catalogue entry are both compared byte for byte, so a time stamp or an
    // unstable order of fields in either would fail.
    for (const char* file : {"scenes/Daily-2026-12-25.json", "catalogue/levels/daily-2026-12-25.json"}) {
        const std::string text = scratch.Read(std::string("a/") + file);
        // Two empty texts would compare equal, so the first one is checked for content.
        EXPECT_FALSE(text.empty()) << file;
        EXPECT_EQ(text, scratch.Read(std::string("b/") + file)) << file;
    }
    auto summary = nlohmann::json::parse(first.LastLine());
    EXPECT_EQ(summary["level"], "daily-2026-12-25");
    auto entry = nlohmann::json::parse(scratch.Read("a/catalogue/levels/daily-2026-12-25.json"));
    // The par time in the entry is the one the command reports, which lets the test below take it
    // from the summary without opening the files.
    EXPECT_EQ(entry["fields"]["_parTime"], summary["par"]);
}

/// The proof drives in a world of its own; the game's own autopilot, through the whole game, must
/// win what it kept: a straight lot in the depot, a turn by day, a reverse bay.
class DailyGameWinTest : public DailyRunTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(DailyGameWinTest, TheGamesAutopilotWinsTheLotWithEveryBusInTheParTime) {
    const std::string date = GetParam();
    // This run supplies the par time. The files it writes are not handed to the game below, which
    // gets the date through the level's id and the source assets.
    auto made = Daily({"--date", date, "--out", scratch.Path().string()});
    ASSERT_EQ(made.ExitCode, 0) << made.Err;
    const int par = nlohmann::json::parse(made.LastLine())["par"];
    // Each bus drives the same lot in the same data folder, so the later runs start with the
    // records of the earlier ones.
    for (const char* bus : {"0", "1", "2"}) {
        auto run = Play({"--headless", "--level", "daily-" + date, "--bus", bus, "--autopilot"});
        ASSERT_EQ(run.ExitCode, 0) << run.Err;
        auto summary = nlohmann::json::parse(run.LastLine());
        EXPECT_EQ(summary["level"], "daily-" + date);
        EXPECT_EQ(summary["result"], "won") << date << " bus " << bus << ": " << run.Err;
        EXPECT_EQ(summary["stars"], 3) << date << " bus " << bus;
        // The par time is held against the first bus alone, to within one second. The other two
        // must earn three stars but may take a different time.
        if (std::string(bus) == "0") {
            EXPECT_NEAR(summary["time"].get<double>(), par, 1.0) << date;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Days, DailyGameWinTest, ::testing::Values("2026-12-25", "2026-12-27", "2026-12-03"),
                         [](const auto& info) {
                             std::string name = info.param;
                             // A test name may not contain a hyphen, so "2026-12-25" becomes
                             // "day20261225".
                             std::erase(name, '-');
                             return "day" + name;
                         });

TEST_F(DailyRunTest, ADailyWinIsKeptUnderItsIdAndCountsForTheAchievements) {
    auto run = Play({"--headless", "--level", "daily-2026-01-01", "--autopilot"});
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    ASSERT_EQ(nlohmann::json::parse(run.LastLine())["result"], "won") << run.Err;
    auto show = Play({"save", "show"});
    ASSERT_EQ(show.ExitCode, 0) << show.Err;
    // The id stands inside the stored key with a prefix and a suffix around it. Looking for the
    // whole entry, Data included, ties the value 3 to this key and not to another level's.
    EXPECT_THAT(show.Out, HasSubstr(R"({"KeyType":"LevelData","KeyValue":"btdaily-2026-01-01st",)"
                                    R"("Type":"Services.SerializedValueTypes.SerializedInt","Data":"3"})"));
    EXPECT_THAT(show.Out, HasSubstr(R"("KeyValue":"stdaily-2026-01-01bt")"));
    // The achievement must be finished by this one win, since the test starts with an empty data
    // folder and makes no other run.
    EXPECT_THAT(show.Out, HasSubstr("first-fare: stage 3 (done)"));
}

/// What the preparation screen's Daily shows in a game started in this process on `dataDir`:
/// its best time and how many of its stars are lit.
std::pair<std::string, int> DailyRecordShown(const std::filesystem::path& dataDir) {
    Engine::LogCapture quiet;
    App::Options options;
    options.Assets = BUSBAY_SOURCE_ASSETS;
    options.DataDir = dataDir;
    options.Headless = true;
    App::MakeDataDir(options.DataDir);
    // Declared outside the block below because the session holds on to it until it is destroyed.
    Engine::VirtualClock clock;
    std::pair<std::string, int> shown;
    {
        App::GameSession session(options, clock);
        session.Start(std::nullopt);
        auto steps = [&](int frames) {
            for (int i = 0; i < frames; ++i) {
                clock.Advance(1.0 / 60.0);
                session.World().Step();
            }
        };
        // Three simulated seconds at 60 frames each, enough for the start-up to reach the menu.
        steps(180);
        UI::UIManager* screens = UI::UIManager::Instance();
        EXPECT_NE(screens, nullptr);
        // A function that returns a value can't use the framework's ASSERT macros, so the failed
        // check is followed by a return of its own before the pointer is used.
        if (!screens) {
            return shown;
        }
        Engine::Transform& ui = screens->GetTransform();
        // The preparation screen is shown directly instead of through clicks. The paths are
        // relative to the UI manager's object, so renaming a screen or one of its children breaks
        // the lookups here and below.
        screens->ShowScreenInstant(
            *ui.Find("PreparationScreen")->GetGameObject().GetComponent<UI::Base::UIScreen>());
        // Two frames pass before the labels are read, so the values are the ones on screen after
        // the change of screens.
        steps(2);
        shown.first = ui.Find("PreparationScreen/DailyBtn/Time")
                          ->GetGameObject()
                          .GetComponent<Engine::Text>()
                          ->GetText();
        for (int i = 0; i < 3; ++i) {
            const std::string star = "PreparationScreen/DailyBtn/Stars/Star" + std::to_string(i);
            // Adds one for each star whose image is enabled, so the sum runs from 0 to 3.
            shown.second += ui.Find(star)->GetGameObject().GetComponent<Engine::Image>()->Enabled() ? 1 : 0;
        }
    }
    // Comes after the block has destroyed the session. A test here calls this function twice in
    // one process, and the second session must not find static state left by the first.
    Core::GameManager::ResetStaticState();
    return shown;
}

TEST_F(DailyRunTest, TodaysWinShowsOnTheDailyButton) {
    // The look before the win proves that the time and the stars found at the end come from the
    // run between the two.
    EXPECT_EQ(DailyRecordShown(scratch.Path() / "data"), std::make_pair(std::string("--/--"), 0));

    auto run = Play({"--headless", "--level", "daily-2026-01-01", "--autopilot"});
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    const nlohmann::json won = nlohmann::json::parse(run.LastLine());
    ASSERT_EQ(won["result"], "won") << run.Err;
    ASSERT_EQ(won["stars"], 3);
    // The best time as the level cards show it: whole seconds, "mm:ss".
    const int seconds = static_cast<int>(std::nearbyint(won["time"].get<double>()));
    char time[16];
    std::snprintf(time, sizeof time, "%02d:%02d", seconds / 60, seconds % 60);

    // The win was saved by another process, so this session can know it only from the data folder
    // they share.
    EXPECT_EQ(DailyRecordShown(scratch.Path() / "data"), std::make_pair(std::string(time), 3));
}

TEST_F(DailyRunTest, TheMenusDailyOpensTodaysLot) {
    // Today, by the headless clock, is 2026-01-01; its lot is the build list's next scene.
    const std::string script = std::string(BUSBAY_SOURCE_ASSETS) + "/../examples/menu-to-daily.txt";
    auto run = Play({"--headless", "--script", script});
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    auto summary = nlohmann::json::parse(run.LastLine());
    // The build list holds Startup, Menu and fourteen levels, which take the numbers 0 to 15, so
    // the scene added for the lot is 16. A level added to the list moves this number.
    EXPECT_EQ(summary["scene"], 16);
    EXPECT_EQ(summary["level"], "daily-2026-01-01");
    EXPECT_EQ(summary["screen"], "Overlay");
    EXPECT_THAT(run.Err, HasSubstr("Daily lot: daily-2026-01-01 made"));
}

TEST_F(DailyRunTest, BadUsageIsRefusedAndAnOutThatCantBeWrittenIsBrokenData) {
    struct Case {
        std::vector<std::string> Args;
        int ExitCode;
        const char* Message;
    };
    // An ordinary file stands where the --out case needs a folder, so writing the lot there has to
    // fail.
    scratch.Write("a-file", "");
    // A wrong command line ends with 2, while an output that can't be written ends with 1.
    // 2026-02-30 has the right form but is no day of the calendar, so the check must go beyond the
    // pattern. It is refused both as a --date and as part of a level id.
    const Case cases[] = {
        {{"daily", "--date", "2026-02-30"}, 2, "--date needs a day of the calendar written YYYY-MM-DD"},
        {{"daily", "--date", "tomorrow"}, 2, "not 'tomorrow'"},
        {{"daily", "--when", "2026-12-25"}, 2, "unknown flag or value '--when'"},
        {{"daily", "--date"}, 2, "--date needs a value"},
        {{"daily", "--date", "2026-12-25", "--out", (scratch.Path() / "a-file").string()},
         1,
         "can't write '"},
        {{"--headless", "--level", "daily-2026-02-30", "--assets", BUSBAY_SOURCE_ASSETS},
         2,
         "'daily-2026-02-30' is not a daily lot's id"},
    };
    for (const Case& c : cases) {
        // Calls the program directly and not through Daily, since the last case is a game run and
        // must not get the subcommand in front.
        auto run = Testing::RunBusbay(c.Args, scratch.Path(), Testing::HANG_GUARD_SECONDS);
        EXPECT_EQ(run.ExitCode, c.ExitCode) << c.Message << "\n" << run.Err;
        EXPECT_THAT(run.Err, HasSubstr(c.Message));
    }
}

} // namespace
