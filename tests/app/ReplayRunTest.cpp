/*
 * Runs the busbay program to win a level, then checks the replay which the win leaves in its data
 * folder: what the file holds, that it plays back to the same outcome, and that spoiled copies are
 * refused. A test wins in the folder "data", most often through Win(), and reads the result at
 * KEPT. Further runs often get a data folder of another name, such as "watcher" or "friend", so
 * what they write can be told from what the win wrote. Runs are compared by the JSON summary on
 * the last line of their output, cut down by Outcome().
 */
#include "harness/RunProgram.hpp"
#include "harness/TempDir.hpp"

#include <fstream>
#include <gmock/gmock.h>
#include <nlohmann/json.hpp>
#include <regex>
#include <sys/stat.h>

namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

/// A win of s1-02 in a data folder of its own, whose replay the tests play, copy and spoil.
class ReplayRunTest : public ::testing::Test {
protected:
    // The options go after the test's own words, so a command such as `replay export` stays in
    // front. Tests hand the program relative names such as KEPT and slower.txt, which have to be
    // found in the scratch folder.
    Testing::ProgramResult Run(std::vector<std::string> args, const std::string& dataDir) {
        args.insert(args.end(), {"--assets", BUSBAY_SOURCE_ASSETS, "--data-dir", dataDir});
        return Testing::RunBusbay(args, scratch.Path(), Testing::HANG_GUARD_SECONDS, scratch.Path());
    }
    std::string Data(const char* name = "data") const { return (scratch.Path() / name).string(); }
    static std::string Example(const std::string& name) {
        return std::string(BUSBAY_SOURCE_ASSETS) + "/../examples/" + name;
    }
    /// Wins s1-02 with the city bus and returns the run's summary.
    nlohmann::json Win(const std::string& script = Example("park-s1-02.txt"), bool throughTheMenu = false) {
        std::vector<std::string> args{"--headless", "--script", script};
        // With --level the run is told its level; a script that goes through the menus has to get
        // there by its own clicks, so the option is left out.
        if (!throughTheMenu) {
            args.insert(args.end(), {"--level", "s1-02"});
        }
        auto run = Run(args, Data());
        // EXPECT and not ASSERT, because ASSERT returns without a value and can't be used in a
        // function that returns one. If the last line is no JSON, parse throws and GoogleTest
        // fails the test.
        EXPECT_EQ(run.ExitCode, 0) << run.Err;
        return nlohmann::json::parse(run.LastLine());
    }
    // Relative to the scratch folder: the default folder of Data(), then a file named by level and
    // bus. It must change together with Data()'s default and the level Win() plays.
    static constexpr const char* KEPT = "data/replays/s1-02.bus0.txt";
    // Gives a four-element JSON array. Time is compared exactly, with no tolerance, while summary
    // fields not named here may differ between a run and its replay. The summary must hold all
    // four keys, since operator[] can't add a missing one to a const object.
    static nlohmann::json Outcome(const nlohmann::json& summary) {
        return {summary["level"], summary["result"], summary["stars"], summary["time"]};
    }

    Testing::TempDir scratch;
};

TEST_F(ReplayRunTest, AWinIsKeptAndPlaysBackToTheSameSummaryWithNoRecordsWritten) {
    const nlohmann::json won = Win();
    ASSERT_EQ(won["result"], "won");
    struct stat info {};
    ASSERT_EQ(::stat((scratch.Path() / KEPT).c_str(), &info), 0);
    // st_mode also holds the file's type, which the mask 0777 takes away. 0600 is reading and
    // writing for the owner and nothing for anyone else.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    const std::string text = scratch.Read(KEPT);
    EXPECT_THAT(text,
                StartsWith("# Busbay replay: a win of level s1-02 with bus 0\n# level: s1-02\n# bus: 0\n"));

    // Played by the replay command and, as an ordinary script, by --script: the same outcome,
    // and the folder the replay is played for gets nothing.
    auto replayed = Run({"replay", KEPT, "--headless"}, Data("watcher"));
    ASSERT_EQ(replayed.ExitCode, 0) << replayed.Err;
    EXPECT_EQ(Outcome(nlohmann::json::parse(replayed.LastLine())), Outcome(won));
    EXPECT_FALSE(std::filesystem::exists(Data("watcher")));
    auto scripted = Run({"--headless", "--level", "s1-02", "--script", KEPT}, Data("other"));
    ASSERT_EQ(scripted.ExitCode, 0) << scripted.Err;
    EXPECT_EQ(Outcome(nlohmann::json::parse(scripted.LastLine())), Outcome(won));

    // A slower win of the same level and bus keeps the faster replay.
    std::string slower = scratch.Read(KEPT);
    // 13 is the length of "wait-scene 2\n", so that line is put back with a step at +2 after it,
    // which delays the win. Were the line missing, find would give npos and replace would throw.
    slower.replace(slower.find("wait-scene 2\n"), 13, "wait-scene 2\n+2 network on\n");
    scratch.Write("slower.txt", slower);
    auto slow = Run({"--headless", "--level", "s1-02", "--script", "slower.txt"}, Data());
    ASSERT_EQ(slow.ExitCode, 0) << slow.Err;
    // Has to hold before the next check means anything: only a win that really was slower shows
    // that the faster replay is kept.
    ASSERT_GT(nlohmann::json::parse(slow.LastLine())["time"].get<double>(), won["time"].get<double>());
    EXPECT_EQ(scratch.Read(KEPT), text);

    // Two wins ran on this folder, both of s1-02 with bus 0, and they share one file. So show
    // counts one replay and reset removes one.
    auto show = Run({"save", "show"}, Data());
    EXPECT_THAT(show.Out, HasSubstr("replays: 1\n  s1-02.bus0.txt: level s1-02, bus 0, "));
    auto reset = Run({"save", "reset", "--yes"}, Data());
    EXPECT_THAT(reset.Out, HasSubstr("1 replay removed\n"));
    EXPECT_FALSE(std::filesystem::exists(scratch.Path() / KEPT));
}

TEST_F(ReplayRunTest, AWinReachedThroughTheMenusPlaysBackStepForStep) {
    // The level's scene comes up at another phase of the physics' steps than in a --level run:
    // the replay puts the phase back and drives each step as the win did.
    const nlohmann::json won = Win(Example("menu-to-s1-02.txt"), true);
    ASSERT_EQ(won["result"], "won");
    auto replayed = Run({"replay", KEPT, "--headless"}, Data("watcher"));
    ASSERT_EQ(replayed.ExitCode, 0) << replayed.Err;
    EXPECT_EQ(Outcome(nlohmann::json::parse(replayed.LastLine())), Outcome(won));
}

TEST_F(ReplayRunTest, APauseDuringTheWinIsLeftOutOfItsReplay) {
    // The example's drive with a second of the pause screen after its second line.
    std::ifstream in(Example("park-s1-02.txt"));
    std::string line;
    std::string paused;
    for (int n = 1; std::getline(in, line); ++n) {
        paused += line + "\n" + (n == 5 ? "tap Escape\n+1 click PauseScreen/ContinueBtn\n" : "");
    }
    scratch.Write("paused.txt", paused);
    const nlohmann::json won = Win("paused.txt");
    ASSERT_EQ(won["result"], "won");
    auto scripted = Run({"--headless", "--level", "s1-02", "--script", KEPT}, Data("other"));
    ASSERT_EQ(scripted.ExitCode, 0) << scripted.Err;
    // The kept file isn't searched for the pause. The test rests on the outcome, time included,
    // being that of the paused win.
    EXPECT_EQ(Outcome(nlohmann::json::parse(scripted.LastLine())), Outcome(won));
}

TEST_F(ReplayRunTest, AKeptReplayThatCantBeReadIsKeptAsideByTheNextWin) {
    // The file has the name the next win will use, but its second line is no script line and it
    // has no time to compare the new win with.
    scratch.Write(KEPT, "# level: s1-02\n\x01 garbage\n");
    ASSERT_EQ(Win()["result"], "won");
    // Under the run's clock's time, the way every damaged file is kept aside.
    std::vector<std::string> aside;
    for (const auto& entry : std::filesystem::directory_iterator(scratch.Path() / "data/replays")) {
        // regex_match must match the whole name, so the new replay, which has no .bad- ending,
        // isn't counted. [12] lets the run's clock stand on either of two days.
        if (std::regex_match(entry.path().filename().string(),
                             std::regex(R"(s1-02\.bus0\.txt\.bad-2026010[12]T\d{6}Z)"))) {
            aside.push_back(entry.path().filename().string());
        }
    }
    // Stops the test here if nothing was set aside, as aside[0] would then be read from an empty
    // vector.
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(scratch.Read("data/replays/" + aside[0]), "# level: s1-02\n\x01 garbage\n");
    EXPECT_THAT(scratch.Read(KEPT), StartsWith("# Busbay replay: a win of level s1-02 with bus 0\n"));
}

TEST_F(ReplayRunTest, TheTouchThrottleIsKeptAsTheKeyItStandsFor) {
    // Calls Run directly because Win() is tied to s1-02.
    auto run = Run({"--headless", "--level", "s1-01", "--script", Example("park-s1-01-touch.txt")}, Data());
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    const std::string text = scratch.Read("data/replays/s1-01.bus0.txt");
    // The text starts after the line's time and ends before the step's number, so neither value is
    // fixed by the test. The script drives by touch, yet key W must appear.
    EXPECT_THAT(text, HasSubstr(" down W  # step "));
    EXPECT_THAT(text, HasSubstr(" up W  # step "));
    auto replayed = Run({"replay", "data/replays/s1-01.bus0.txt", "--headless"}, Data("watcher"));
    ASSERT_EQ(replayed.ExitCode, 0) << replayed.Err;
    EXPECT_EQ(Outcome(nlohmann::json::parse(replayed.LastLine())),
              Outcome(nlohmann::json::parse(run.LastLine())));
}

TEST_F(ReplayRunTest, ReplayOfAnotherBuildSaysSoAndPlays) {
    Win();
    std::string text = scratch.Read(KEPT);
    // [^\n]* stops at the end of the line, so the rest of the header and the steps stay as they
    // were. Without a build line the text would come back unchanged and the message checks below
    // would fail.
    text = std::regex_replace(text, std::regex("# build: [^\n]*"), "# build: 0.0.1 feedbeef");
    scratch.Write("old.txt", text);
    auto replayed = Run({"replay", "old.txt", "--headless"}, Data("watcher"));
    ASSERT_EQ(replayed.ExitCode, 0) << replayed.Err;
    EXPECT_THAT(replayed.Err,
                HasSubstr("This replay was recorded with build 0.0.1 feedbeef; this is build "));
    EXPECT_THAT(replayed.Err, HasSubstr(": it may not play the same\n"));
    EXPECT_EQ(nlohmann::json::parse(replayed.LastLine())["result"], "won");
}

TEST_F(ReplayRunTest, ExportAndImportCarryAReplayBetweenDataFolders) {
    Win();
    auto exported = Run({"replay", "export", "--level", "s1-02", "--out", "shared.txt"}, Data());
    ASSERT_EQ(exported.ExitCode, 0) << exported.Err;
    EXPECT_EQ(scratch.Read("shared.txt"), scratch.Read(KEPT));
    // No win of s1-03 was made here, so there is nothing to export. That gives exit code 1, where
    // a refused file gives 2 in the hostile cases.
    EXPECT_EQ(Run({"replay", "export", "--level", "s1-03", "--out", "none.txt"}, Data()).ExitCode, 1);

    auto imported = Run({"replay", "import", "shared.txt"}, Data("friend"));
    ASSERT_EQ(imported.ExitCode, 0) << imported.Err;
    // shared.txt says nothing of level or bus in its name, so the kept file's name has to come
    // from what the replay holds.
    EXPECT_EQ(scratch.Read("friend/replays/s1-02.bus0.txt"), scratch.Read(KEPT));
    // One no faster than the kept one is not taken without --force.
    auto again = Run({"replay", "import", "shared.txt"}, Data("friend"));
    // Keeping the replay that is already there is no failure: the exit code stays 0 and the output
    // gives the reason.
    EXPECT_EQ(again.ExitCode, 0);
    EXPECT_THAT(again.Out, HasSubstr("is as fast or faster"));
}

struct HostileCase {
    const char* Name;
    /// The kept replay's text is turned into the hostile file by this.
    std::string (*Spoil)(std::string);
    /// What the message says after `busbay: replay: hostile.txt`.
    const char* Message;
    /// The replay command refuses to play it too (it does not play a replay to check its time).
    bool Unplayable = true;
};

// Throws std::out_of_range if `from` isn't in the text, because find then gives npos. A case that
// no longer fits the replay's format thus fails, and doesn't import an unspoiled file.
std::string ReplaceFirst(std::string text, const std::string& from, const std::string& to) {
    return text.replace(text.find(from), from.size(), to);
}

const HostileCase HOSTILE[] = {
    {"Huge", [](std::string) { return std::string(2 * 1024 * 1024, '#'); },
     ": a replay is at most 1048576 bytes; this file has 2097152"},
    {"Binary", [](std::string t) { return t.substr(0, 40) + std::string("\0\x01\xff", 3) + t.substr(40); },
     ": a replay is plain text; this file holds NUL bytes"},
    {"WrongLevel", [](std::string t) { return ReplaceFirst(t, "# level: s1-02", "# level: s9-99"); },
     ":2: the game has no level 's9-99'"},
    {"UnknownBus", [](std::string t) { return ReplaceFirst(t, "# bus: 0", "# bus: 7"); },
     ":3: the game has no bus 7 (its buses are 0 to 2)"},
    {"BadLine", [](std::string t) { return ReplaceFirst(t, "wait-scene 2\n", "wait-scene 2\n+0.1 dwn W\n"); },
     ":10: unknown action 'dwn'"},
    {"NotDriving",
     [](std::string t) {
         // Scripts do know the action click, so this line is refused for what a replay may hold,
         // unlike the unknown 'dwn' of BadLine.
         return ReplaceFirst(t, "wait-scene 2\n", "wait-scene 2\nclick SettingsPopup/PrivacyBtn\n");
     },
     ":10: a replay holds only the driving keys' down and up lines"},
    {"HeaderLiesAboutTheScene", [](std::string t) { return ReplaceFirst(t, "wait-scene 2", "wait-scene 5"); },
     ":9: the header names level s1-02, whose scene is 2, but the replay waits for scene 5"},
    {"HeaderLiesAboutTheTime",
     [](std::string t) { return std::regex_replace(t, std::regex("# time: [^\n]*"), "# time: 3.000"); },
     ": its header says a win in 3.000 s, but played here it wins in ", false},
    {"NoHeader", [](std::string t) { return t.substr(t.find("wait-scene")); },
     ": not a replay: its header has no '# level: ...' line"},
};

class HostileReplayTest : public ReplayRunTest, public ::testing::WithParamInterface<HostileCase> {};

TEST_P(HostileReplayTest, IsRefusedWithItsPlaceAndTouchesNoSave) {
    Win();
    scratch.Write("hostile.txt", GetParam().Spoil(scratch.Read(KEPT)));
    auto imported = Run({"replay", "import", "hostile.txt"}, Data("friend"));
    EXPECT_EQ(imported.ExitCode, 2);
    // StartsWith leaves the end open: the message about the false time goes on with the time
    // measured, which the table can't know.
    EXPECT_THAT(imported.Err, StartsWith(std::string("busbay: replay: hostile.txt") + GetParam().Message));
    // A refused import must not even create the data folder.
    EXPECT_FALSE(std::filesystem::exists(Data("friend")));
    if (GetParam().Unplayable) {
        EXPECT_EQ(Run({"replay", "hostile.txt", "--headless"}, Data("friend")).ExitCode, 2);
    }
}

// The names become part of the test names, so GoogleTest needs them unique and made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Files, HostileReplayTest, ::testing::ValuesIn(HOSTILE),
                         [](const auto& info) { return std::string(info.param.Name); });

} // namespace

namespace {

/// The preparation screen after a win of s1-02 with the city bus: the watch button is there
/// for that level and bus only.
TEST_F(ReplayRunTest, WatchBestRunIsOfferedForTheLevelAndBusWithAReplay) {
    Win();
    // The list's items count from 0: Item1 is s1-02, as the message checked below shows.
    const std::string menu = "wait-scene 1\n+0.7 click MainMenu/PlayBtn\n+0.5 click SeasonLevelList/Item1\n";
    scratch.Write("watch.txt", menu + "+0.5 click PreparationScreen/WatchBtn\n+0.5 quit\n");
    auto watch = Run({"--headless", "--script", "watch.txt"}, Data());
    ASSERT_EQ(watch.ExitCode, 0) << watch.Err;
    EXPECT_THAT(watch.Err, HasSubstr("Replay: watching the best run of s1-02 with bus 0\n"));

    // Each choice changes one thing, the level or the bus, and the replay at KEPT fits neither.
    // The missing button shows as the script's own error, since a click on an object that can't be
    // found ends the run with exit code 2.
    for (const char* other : {"+0.5 click SeasonLevelList/Item0\n", "+0.5 click BusSwitcher/NextBtn\n"}) {
        scratch.Write("none.txt", menu + other + "+0.5 click PreparationScreen/WatchBtn\n");
        auto none = Run({"--headless", "--script", "none.txt"}, Data());
        EXPECT_EQ(none.ExitCode, 2) << other;
        EXPECT_THAT(none.Err, HasSubstr("no UI object 'PreparationScreen/WatchBtn'")) << other;
    }
}

} // namespace
