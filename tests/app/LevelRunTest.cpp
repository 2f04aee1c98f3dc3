/*
 * Plays levels and menus in the real busbay program, headless, and judges a run by its exit code,
 * the JSON summary on the last line of its output and the log on its error stream. Scripts give
 * the input; they come from the examples folder or are written into the scratch folder by the
 * test. The fixtures share LevelRunTest's Run, which keeps one data folder for a whole test, so a
 * win in one run is on record in the next. A test that needs a run without those records names a
 * second folder and calls RunBusbay itself.
 */
#include "harness/RunProgram.hpp"
#include "harness/TempDir.hpp"

#include <fstream>
#include <gmock/gmock.h>
#include <nlohmann/json.hpp>

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

class LevelRunTest : public ::testing::Test {
protected:
    Testing::ProgramResult Run(std::vector<std::string> args) {
        // The common flags go in front, so the program has to take them before a command such as
        // `save show` as well.
        args.insert(args.begin(), {"--assets", BUSBAY_SOURCE_ASSETS, "--data-dir", DataDir()});
        return Testing::RunBusbay(args, scratch.Path());
    }
    std::string DataDir() const { return (scratch.Path() / "data").string(); }
    static std::string Example(const std::string& name) {
        return std::string(BUSBAY_SOURCE_ASSETS) + "/../examples/" + name;
    }

    Testing::TempDir scratch;
};

struct ExampleCase {
    const char* Level;
    const char* Bus;
    const char* Script;
    const char* Result;
    int Stars;
};

class ExampleScriptTest : public LevelRunTest, public ::testing::WithParamInterface<ExampleCase> {};

TEST_P(ExampleScriptTest, PlaysTheLevelToItsResult) {
    const ExampleCase& c = GetParam();
    auto run = Run({"--headless", "--level", c.Level, "--bus", c.Bus, "--script", Example(c.Script)});
    // ASSERT, not EXPECT: after a failed run the last line may be no JSON, and parse would then
    // throw instead of showing the error output.
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    auto summary = nlohmann::json::parse(run.LastLine());
    EXPECT_EQ(summary["level"], c.Level);
    EXPECT_EQ(summary["result"], c.Result) << run.LastLine();
    EXPECT_EQ(summary["stars"], c.Stars) << run.LastLine();
}

INSTANTIATE_TEST_SUITE_P(Examples, ExampleScriptTest,
                         // Every level's park-<id>.txt is played by the autopilot's proof table.
                         ::testing::Values(ExampleCase{"s1-01", "0", "park-s1-01-touch.txt", "won", 3},
                                           ExampleCase{"s1-01", "0", "crash-s1-01.txt", "lost", 0}),
                         [](const auto& info) {
                             // GoogleTest takes letters, digits and underscores in a parameter's
                             // name, so other characters are removed: "crash-s1-01.txt" becomes
                             // "crashs101txt". The names must still differ from each other after
                             // that.
                             std::string name = std::string(info.param.Script);
                             std::erase_if(
                                 name, [](char ch) { return !std::isalnum(static_cast<unsigned char>(ch)); });
                             return name;
                         });

TEST_F(LevelRunTest, AWinIsSavedAndASecondRunReadsIt) {
    auto first = Run({"--headless", "--level", "s1-01", "--script", Example("park-s1-01.txt")});
    ASSERT_EQ(first.ExitCode, 0) << first.Err;
    auto show = Run({"save", "show"});
    EXPECT_THAT(show.Out, HasSubstr(R"({"KeyType":"LevelData","KeyValue":"bts1-01st",)"
                                    R"("Type":"Services.SerializedValueTypes.SerializedInt","Data":"3"})"));
    EXPECT_THAT(
        show.Out,
        HasSubstr(
            R"("KeyValue":"sts1-01bt","Type":"Services.SerializedValueTypes.SerializedInt","Data":"16")"));

    // The win left two entries, bts1-01st and sts1-01bt, and a new process loads both from the
    // data folder.
    auto second = Run({"--headless", "--seconds", "1"});
    EXPECT_THAT(second.Err, HasSubstr("Loaded PP data collection of size: 2"));
}

TEST_F(LevelRunTest, SameScriptGivesTheSameSummary) {
    auto a = Run({"--headless", "--level", "s1-02", "--script", Example("park-s1-02.txt")});
    // Writing a file creates a second data folder, so run b doesn't find the records of run a.
    // Both then start from the same state.
    scratch.Write("again/.keep", "");
    auto b = Testing::RunBusbay({"--assets", BUSBAY_SOURCE_ASSETS, "--data-dir",
                                 (scratch.Path() / "again").string(), "--headless", "--level", "s1-02",
                                 "--script", Example("park-s1-02.txt")},
                                scratch.Path());
    // Compares the whole line, so a new summary field must also come out the same on a repeated
    // run; a wall-clock time or the data folder's path would break this.
    EXPECT_EQ(a.LastLine(), b.LastLine());
}

struct BadLevelCase {
    std::vector<std::string> Args;
    const char* Message;
};

class BadLevelTest : public LevelRunTest, public ::testing::WithParamInterface<BadLevelCase> {};

TEST_P(BadLevelTest, ExitsWithCode2AndSaysWhy) {
    std::vector<std::string> args{"--headless"};
    args.insert(args.end(), GetParam().Args.begin(), GetParam().Args.end());
    auto run = Run(args);
    EXPECT_EQ(run.ExitCode, 2);
    EXPECT_THAT(run.Err, HasSubstr(GetParam().Message));
    EXPECT_TRUE(run.Out.empty());
}

// Buses go from 0 to 2, so 3 and -1 are the nearest numbers outside the range. The last case has a
// good bus number and is refused for want of --level.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadLevelTest,
    ::testing::Values(
        BadLevelCase{{"--level", "s9-99"}, "no level 's9-99'; the levels are s1-01, s1-02, s1-03"},
        BadLevelCase{{"--level", "s1-01", "--bus", "3"}, "no bus 3; --bus takes a bus number from 0 to 2"},
        BadLevelCase{{"--level", "s1-01", "--bus", "-1"}, "no bus -1; --bus takes a bus number from 0 to 2"},
        BadLevelCase{{"--bus", "1"}, "--bus chooses the bus for --level; give --level too"}));

} // namespace

namespace {

class MenuFlowTest : public LevelRunTest, public ::testing::WithParamInterface<const char*> {};

// Start-up, the main menu, the preparation screen, a level chosen and parked: by mouse clicks on
// the screens' buttons, and by the keyboard alone.
TEST_P(MenuFlowTest, ComesThroughTheMenusIntoTheChosenLevelAndParksIt) {
    // No --level is given, so the s1-02 in the summary has to come from what the script does in
    // the menus.
    auto run = Run({"--headless", "--script", Example(GetParam())});
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    auto summary = nlohmann::json::parse(run.LastLine());
    EXPECT_EQ(summary["level"], "s1-02") << run.LastLine();
    EXPECT_EQ(summary["result"], "won") << run.LastLine();
    EXPECT_EQ(summary["screen"], "Overlay") << "the HUD took over from the loading screen";
}

INSTANTIATE_TEST_SUITE_P(Examples, MenuFlowTest, ::testing::Values("menu-to-s1-02.txt", "keyboard-only.txt"),
                         [](const auto& info) {
                             std::string name = info.param;
                             std::erase_if(
                                 name, [](char ch) { return !std::isalnum(static_cast<unsigned char>(ch)); });
                             return name;
                         });

TEST_F(LevelRunTest, AfterAWinThePreparationScreenOffersTheNextLevelAndPlayStartsIt) {
    auto first = Run({"--headless", "--level", "s1-01", "--script", Example("park-s1-01.txt")});
    ASSERT_EQ(first.ExitCode, 0) << first.Err;
    // Scene 1 is the one with the main menu, scene 2 a level. The script presses Play on two
    // screens and names no level, so the summary shows which one the preparation screen offered.
    scratch.Write("play.txt",
                  "wait-scene 1\n+0.7 click MainMenu/PlayBtn\n+0.5 click PreparationScreen/PlayBtn\n"
                  "wait-scene 2\n+0.5 quit\n");
    auto second = Run({"--headless", "--script", (scratch.Path() / "play.txt").string()});
    ASSERT_EQ(second.ExitCode, 0) << second.Err;
    auto summary = nlohmann::json::parse(second.LastLine());
    EXPECT_EQ(summary["level"], "s1-02") << "the first level without a best time";
}

TEST_F(LevelRunTest, TheMenuBackButtonAndEscapeReturnFromThePreparationScreen) {
    // Leaves the preparation screen by its button the first time and by Escape the second, then
    // quits, so the summary names the screen reached after the Escape.
    scratch.Write("back.txt",
                  "wait-scene 1\n+0.7 click MainMenu/PlayBtn\n+0.3 click PreparationScreen/MenuBtn\n"
                  "+0.3 click MainMenu/PlayBtn\n+0.3 tap Escape\n+0.3 quit\n");
    auto run = Run({"--headless", "--script", (scratch.Path() / "back.txt").string()});
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_EQ(nlohmann::json::parse(run.LastLine())["screen"], "MainMenu");
}

class RoundTripTest : public LevelRunTest, public ::testing::WithParamInterface<const char*> {};

// Lose by collisions, restart from the lose screen, win, next level from the win screen, pause
// there, and back to the menu from the pause screen: by clicks, and with keys alone.
TEST_P(RoundTripTest, LosesRestartsWinsGoesOnPausesAndReturnsToTheMenu) {
    std::string script = Example(GetParam());
    auto run = Run({"--headless", "--level", "s1-01", "--script", script});
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    auto summary = nlohmann::json::parse(run.LastLine());
    EXPECT_EQ(summary["scene"], 1);
    EXPECT_EQ(summary["screen"], "MainMenu");
    EXPECT_EQ(summary["popups"], nlohmann::json::array());
    EXPECT_EQ(summary["paused"], false);
    size_t lost = run.Err.find("HUD: the lose screen is shown");
    size_t won = run.Err.find("HUD: the win screen is shown (new best)");
    size_t paused = run.Err.find("HUD: the pause screen is shown");
    // These checks come before the comparisons because npos is the greatest size_t: with the pause
    // line missing, won < paused would still hold.
    ASSERT_NE(lost, std::string::npos) << run.Err;
    ASSERT_NE(won, std::string::npos) << run.Err;
    ASSERT_NE(paused, std::string::npos) << run.Err;
    EXPECT_LT(lost, won);
    EXPECT_LT(won, paused);
    auto show = Run({"save", "show"});
    EXPECT_THAT(show.Out, HasSubstr(R"("KeyValue":"bts1-01st",)")) << "the win after the restart is saved";

    // The same round stopped at the pause: the next level is s1-02, paused on its pause screen.
    std::ifstream in(script);
    std::string line;
    std::string cut;
    // Copies the script up to the step that leaves the pause screen: a click in the mouse script,
    // the Down key in the keyboard one. The text must equal the example's line exactly, its time
    // included. If neither line turns up, the whole script is copied, the run goes on to the menu
    // and the checks for the pause below fail.
    while (std::getline(in, line) && line != "+0.5 click PauseScreen/MenuBtn" && line != "+0.3 tap Down") {
        cut += line + "\n";
    }
    scratch.Write("cut.txt", cut + "+0.2 quit\n");
    // The full round has already saved a win in the first folder; a new folder gives the shortened
    // round the same start.
    scratch.Write("again/.keep", "");
    auto atPause = Testing::RunBusbay({"--assets", BUSBAY_SOURCE_ASSETS, "--data-dir",
                                       (scratch.Path() / "again").string(), "--headless", "--level", "s1-01",
                                       "--script", (scratch.Path() / "cut.txt").string()},
                                      scratch.Path());
    ASSERT_EQ(atPause.ExitCode, 0) << atPause.Err;
    auto paused2 = nlohmann::json::parse(atPause.LastLine());
    EXPECT_EQ(paused2["level"], "s1-02");
    EXPECT_EQ(paused2["popups"], nlohmann::json::array({"PauseScreen"}));
    EXPECT_EQ(paused2["paused"], true);
}

INSTANTIATE_TEST_SUITE_P(Examples, RoundTripTest, ::testing::Values("round-trip.txt", "round-trip-keys.txt"),
                         [](const auto& info) {
                             std::string name = info.param;
                             std::erase_if(
                                 name, [](char ch) { return !std::isalnum(static_cast<unsigned char>(ch)); });
                             return name;
                         });

TEST_F(LevelRunTest, LosingFocusInALevelPausesAndContinueResumes) {
    auto run = Run({"--headless", "--level", "s1-01", "--script", Example("focus-pause.txt")});
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_THAT(run.Err, HasSubstr("HUD: the pause screen is shown"));
    EXPECT_THAT(run.Err, HasSubstr("HUD: the pause screen is hidden"));
    // The log lines show that the pause screen came and went; the summary shows the state at the
    // end, with the game running and no popup left. A level neither won nor lost yet has a null
    // result.
    auto summary = nlohmann::json::parse(run.LastLine());
    EXPECT_EQ(summary["paused"], false);
    EXPECT_EQ(summary["popups"], nlohmann::json::array());
    EXPECT_EQ(summary["result"], nullptr);
}

TEST_F(LevelRunTest, PressingAResultButtonAgainWhileTheScreenChangesIsDroppedQuietly) {
    // Menu twice, then Escape twice, all while the menu is loading: one info line, no error.
    scratch.Write("twice.txt",
                  "wait-scene 2\n+1 tap Escape\n+0.5 click PauseScreen/MenuBtn\n"
                  "+0.05 click PauseScreen/MenuBtn\n+0.05 tap Escape\n+0.05 tap Escape\n+3 quit\n");
    auto run = Run({"--headless", "--level", "s1-01", "--script", (scratch.Path() / "twice.txt").string()});
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_EQ(nlohmann::json::parse(run.LastLine())["screen"], "MainMenu");
    // The gaps of 0.05 in the script keep the later presses inside the change of screen that the
    // first click began. Such a press is expected from a player, so it is logged as info.
    EXPECT_THAT(run.Err, HasSubstr("info: Ignored menu: the screen is still changing"));
    EXPECT_THAT(run.Err, Not(HasSubstr("error:")));
}

TEST_F(LevelRunTest, TheWinScreenSaysNewBestOnlyWhenTheRecordsImproved) {
    auto first = Run({"--headless", "--level", "s1-01", "--script", Example("park-s1-01.txt")});
    ASSERT_EQ(first.ExitCode, 0) << first.Err;
    EXPECT_THAT(first.Err, HasSubstr("HUD: the win screen is shown (new best)"));
    // The same script on the same data folder repeats the stars and time already on record, and an
    // equal result is no improvement.
    auto same = Run({"--headless", "--level", "s1-01", "--script", Example("park-s1-01.txt")});
    ASSERT_EQ(same.ExitCode, 0) << same.Err;
    // This text is also the beginning of the new-best line, so the check after it is what tells
    // the two apart.
    EXPECT_THAT(same.Err, HasSubstr("HUD: the win screen is shown"));
    EXPECT_THAT(same.Err, ::testing::Not(HasSubstr("(new best)"))) << "the same stars and time again";
}

} // namespace
