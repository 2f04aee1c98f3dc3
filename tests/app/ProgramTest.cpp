/*
 * Runs the busbay program with chosen arguments and judges it by its exit code, its output and
 * error text, and the files it leaves. The fixture supplies the assets folder, script files and a
 * scratch data folder; a run that got going ends its output with a JSON summary. The codes met
 * here are 0 for a good end, 1 for broken data, 2 for a refused command line or script, and 3 for
 * a wait that gave up. Two tables of cases feed the parameterized tests, one for bad command lines
 * and one for runs that must end by themselves.
 */
#include "harness/RunProgram.hpp"
#include "harness/StillMenuAssets.hpp"
#include "harness/TempDir.hpp"

#include <algorithm>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/stat.h>

namespace {

class ProgramTest : public ::testing::Test {
protected:
    // Puts the shipped assets in front of the given arguments. Tests that need another assets
    // folder, or none, call RunBusbay directly.
    Testing::ProgramResult Run(std::vector<std::string> args) {
        args.insert(args.begin(), {"--assets", BUSBAY_SOURCE_ASSETS});
        return Testing::RunBusbay(args, scratch.Path());
    }
    // Writes the text to one fixed file and returns its path, so a second call in the same test
    // replaces the first script.
    std::string Script(const std::string& text) {
        scratch.Write("run.txt", text);
        return (scratch.Path() / "run.txt").string();
    }
    // Names the folder without making it, which lets tests check whether the program itself
    // created it.
    std::string DataDir() const { return (scratch.Path() / "data").string(); }

    Testing::TempDir scratch;
};

TEST_F(ProgramTest, HeadlessRunBootsThroughStartUpIntoTheMenuAndPrintsItsSummary) {
    auto r = Run({"--headless", "--data-dir", DataDir(), "--seconds", "2"});
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    auto summary = nlohmann::json::parse(r.LastLine());
    EXPECT_EQ(summary["scene"], 1);
    // A headless run steps 60 frames for each second of game time, so 2 s make 120.
    EXPECT_EQ(summary["frames"], 120);
    EXPECT_DOUBLE_EQ(summary["seconds"].get<double>(), 2.0);
    EXPECT_EQ(summary["servicesReady"], true);
    struct stat st {};
    ASSERT_EQ(stat(DataDir().c_str(), &st), 0) << "the data folder is created on first use";
    EXPECT_TRUE(std::filesystem::exists(scratch.Path() / "data" / "busbay.log"));
}

TEST_F(ProgramTest, ScriptDrivesTheRunUntilQuit) {
    auto r = Run({"--headless", "--data-dir", DataDir(), "--script", Script("+0.5 tap Escape\n+0.5 quit\n")});
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    auto summary = nlohmann::json::parse(r.LastLine());
    // The two delays of 0.5 s add up to 1 s, which is 60 frames.
    EXPECT_EQ(summary["frames"], 60);
}

TEST_F(ProgramTest, SameScriptGivesTheSameSummaryAndTheSameLog) {
    std::string script = Script("+0.25 down W\n+1 up W\nfocus lost\n+0.1 focus gained\n+0.4 quit\n");
    auto first = Run({"--headless", "--data-dir", DataDir(), "--script", script});
    // This run starts over the data folder that the first one left, so what lies there must not
    // change the summary or the log either.
    auto second = Run({"--headless", "--data-dir", DataDir(), "--script", script});
    ASSERT_EQ(first.ExitCode, 0) << first.Err;
    EXPECT_EQ(first.LastLine(), second.LastLine());
    // Stamped with the virtual clock's time, the lines are the same bytes in both runs.
    EXPECT_EQ(first.Err, second.Err);
    // The script's delays add up to 0.25 + 1 + 0.1 + 0.4 = 1.75 s, so the shutdown line carries
    // exactly that time; "focus lost" has no delay of its own.
    EXPECT_NE(first.Err.find("\n2026-01-01T00:00:01.750Z info: Music manager disposed\n"), std::string::npos)
        << first.Err;
}

TEST_F(ProgramTest, EachRunStartsItsLogWithTheVersionAndItsArgumentsEscaped) {
    // Holds a tab, an escape byte and 0xFF, which is not valid UTF-8, so that each has to appear
    // escaped in the log.
    const std::string odd = "tab\there\x1b[0m\xff";
    auto r = Run({"--headless", "--data-dir", DataDir(), "--seconds", "0.5", "--level", odd});
    // The run is refused, yet its opening line must be in the log, as the checks on the file below
    // show.
    EXPECT_EQ(r.ExitCode, 2) << "no such level";
    r = Run({"--headless", "--data-dir", DataDir(), "--seconds", "0.5"});
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    const std::string marker =
        "2026-01-01T00:00:00.000Z info: busbay " BUSBAY_VERSION " starts: '--assets' '";
    // A reverse search limited to position 0 can match at the very start and nowhere else, so this
    // means "begins with".
    EXPECT_EQ(r.Err.rfind(marker, 0), 0u) << r.Err;
    EXPECT_NE(r.Err.find("' '--headless' '--data-dir' '"), std::string::npos) << r.Err;
    EXPECT_NE(r.Err.find("' '--seconds' '0.5'\n"), std::string::npos) << r.Err;
    // The log keeps both runs, each from its own first line; what the first was given is escaped.
    std::ifstream in(scratch.Path() / "data" / "busbay.log");
    const std::string log(std::istreambuf_iterator<char>(in), {});
    EXPECT_EQ(log.rfind(marker, 0), 0u) << log;
    EXPECT_NE(log.find("'--level' 'tab\\there\\x1B[0m\\xFF'\n"), std::string::npos) << log;
    // The first run's line stands at offset 0 with no newline before it, so this match is the
    // second run's line, added after the first and not written over it.
    EXPECT_NE(log.find("\n" + marker), std::string::npos) << log;
}

// Message is a part of the expected error text, not the whole of it.
struct BadRun {
    const char* Name;
    std::vector<std::string> Args;
    std::string Message;
};

class BadCommandLineTest : public ProgramTest, public ::testing::WithParamInterface<BadRun> {};

/// A file where a folder is wanted, named relative to the scratch folder the runs below start in:
/// its message is the same from any checkout (a bad value is quoted to 80 characters).
const std::string A_FILE = "a-file.json";

TEST_P(BadCommandLineTest, ExitsWithCode2AndSaysWhy) {
    auto args = GetParam().Args;
    // A_FILE is a relative name, so the file must lie in the scratch folder and the run must start
    // there; that folder is therefore passed to RunBusbay twice.
    scratch.Write(A_FILE, "{}");
    // The cases about --assets bring their own.
    if (std::find(args.begin(), args.end(), "--assets") == args.end()) {
        args.insert(args.begin(), {"--assets", BUSBAY_SOURCE_ASSETS});
    }
    auto r = Testing::RunBusbay(args, scratch.Path(), 0, scratch.Path());
    EXPECT_EQ(r.ExitCode, 2);
    EXPECT_NE(r.Err.find(GetParam().Message), std::string::npos) << r.Err;
    // A refused run prints no summary, so its output stays empty.
    EXPECT_TRUE(r.Out.empty()) << r.Out;
}

// The message up to the bad value; a case adds that value in its quotes, as in SECONDS_RANGE +
// "'-3'".
const std::string SECONDS_RANGE = "--seconds needs a number of seconds from 0 to 1000000, not ";

// The last case gives a value of 202 bytes: a "1", a control byte and 200 twos. The 80 characters
// kept are the "1", the control byte and 78 twos. The escape is written out after the cut, so its
// four characters count as one.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadCommandLineTest,
    ::testing::Values(
        BadRun{"UnknownFlag", {"--headless", "--fly"}, "unknown flag or value '--fly'"},
        BadRun{"StrayWord", {"--headless", "--seconds", "1", "later"}, "unknown flag or value 'later'"},
        BadRun{"UnknownFlagOfSave", {"save", "show", "--fly"}, "unknown flag or value '--fly'"},
        BadRun{"NegativeSeconds", {"--headless", "--seconds", "-3"}, SECONDS_RANGE + "'-3'"},
        BadRun{"SecondsNotANumber", {"--headless", "--seconds", "soon"}, SECONDS_RANGE + "'soon'"},
        BadRun{"SecondsPastTheLongestRun", {"--headless", "--seconds", "1000001"}, "not '1000001'"},
        BadRun{"InfiniteSeconds", {"--headless", "--seconds", "inf"}, "not 'inf'"},
        BadRun{"BusNotANumber",
               {"--headless", "--level", "s1-01", "--bus", "first"},
               "--bus needs a bus number (0 for the first bus), not 'first'"},
        BadRun{"EmptyLevel", {"--headless", "--level", ""}, "--level needs a level id, not an empty value"},
        BadRun{"MissingScript",
               {"--headless", "--script", "/nonexistent/run.txt"},
               "--script: there is no file '/nonexistent/run.txt'"},
        BadRun{
            "ScriptIsAFolder", {"--headless", "--script", BUSBAY_SOURCE_ASSETS}, "is a folder, not a file"},
        BadRun{"EmptyScript", {"--headless", "--script", ""}, "--script needs a file, not an empty value"},
        BadRun{"EmptyDataDir",
               {"--headless", "--data-dir", ""},
               "--data-dir needs a folder, not an empty value"},
        BadRun{"DataDirIsAFile", {"--headless", "--data-dir", A_FILE}, "--data-dir: 'a-file.json' is not a folder"},
        BadRun{"EmptyDataDirOfSave",
               {"save", "path", "--data-dir", ""},
               "--data-dir needs a folder, not an empty value"},
        BadRun{"MissingAssets",
               {"--headless", "--assets", "/nonexistent/assets"},
               "--assets: there is no folder '/nonexistent/assets'"},
        BadRun{"AssetsIsAFile", {"--headless", "--assets", A_FILE}, "--assets: 'a-file.json' is not a folder"},
        BadRun{"EmptyAssets", {"--headless", "--assets", ""}, "--assets needs a folder, not an empty value"},
        // A bad value is quoted escaped, and cut after 80 characters.
        BadRun{"LongValueWithAControlByte",
               {"--size", "1\x01" + std::string(200, '2')},
               "not '1\\x01" + std::string(78, '2') + "'... (202 bytes)"}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(ProgramTest, BrokenDataExitsWithCode1AndNamesWhatIsBroken) {
    // This folder exists, so it passes the check of the command line that would end with code 2.
    // The run fails later, when it looks for a file inside.
    Testing::TempDir emptyAssets;
    const struct {
        std::vector<std::string> Args;
        std::string Message;
    } cases[] = {
        {{"--headless", "--data-dir", A_FILE + "/data"}, "can't create the data folder"},
        {{"--headless", "--assets", emptyAssets.Path().string(), "--data-dir", DataDir()}, "locale/en.json"},
    };
    // Must be on disk before the loop: because "a-file.json" is a plain file, no folder "data" can
    // be made beneath it.
    scratch.Write(A_FILE, "{}");
    for (const auto& c : cases) {
        auto r = Testing::RunBusbay(c.Args, scratch.Path(), 0, scratch.Path());
        // In both cases the third argument is the broken path, so it tells which case failed.
        EXPECT_EQ(r.ExitCode, 1) << c.Args[2];
        EXPECT_NE(r.Err.find(c.Message), std::string::npos) << r.Err;
    }
}

TEST_F(ProgramTest, MalformedScriptFailsBeforeTheRunWithItsLine) {
    auto r =
        Run({"--headless", "--data-dir", DataDir(), "--script", Script("# fine\n+1 tap Escape\n+1 jump\n")});
    EXPECT_EQ(r.ExitCode, 2);
    EXPECT_NE(r.Err.find("script:3: "), std::string::npos) << r.Err;
    // The whole script is read before the data folder is made, so a bad last line leaves nothing
    // behind.
    EXPECT_FALSE(std::filesystem::exists(scratch.Path() / "data")) << "nothing ran";
}

/// How many scenes the build list has, read as the game reads it.
size_t SceneCount() {
    std::ifstream in(std::string(BUSBAY_SOURCE_ASSETS) + "/scenes/build.json");
    return nlohmann::json::parse(in).at("scenes").size();
}

/// Replaces `{scenes}` with the build list's length and `{last}` with its last index.
std::string WithSceneCount(std::string text) {
    // `{after}`: past the index of the first daily lot a run makes, the one after `{last}`.
    for (const auto& [mark, value] : {std::pair{std::string("{scenes}"), SceneCount()},
                                      std::pair{std::string("{last}"), SceneCount() - 1},
                                      std::pair{std::string("{after}"), SceneCount() + 1}}) {
        // With 3 scenes in the list, `{scenes}` becomes 3, `{last}` 2 and `{after}` 4, while index
        // 3 stays free for the scene a run may add. Searching again from the start after each
        // replacement comes to an end because the digits put in never contain a mark.
        for (auto at = text.find(mark); at != std::string::npos; at = text.find(mark)) {
            text.replace(at, mark.size(), std::to_string(value));
        }
    }
    return text;
}

// Script and Message may hold the scene marks. They are filled in when the test runs, so the table
// stays right when the build list grows.
struct EndlessRun {
    const char* Name;
    std::vector<std::string> Args;
    /// The script given with --script, when not empty.
    std::string Script;
    // 2 for a script or command line refused before the run, 3 for a wait that ran out.
    int ExitCode;
    std::string Message;
    /// The game time the run's summary shows; negative when the program refuses to run.
    double Seconds;
};

class EndlessRunTest : public ProgramTest, public ::testing::WithParamInterface<EndlessRun> {};

TEST_P(EndlessRunTest, EndsByItselfWithItsExitCodeAndMessage) {
    const EndlessRun& c = GetParam();
    // Most of these sit on the menu for minutes of game time: over the still lot, so that the
    // demo's driving does not make them slow (they are about ending, not about the menu).
    std::vector<std::string> args{"--assets", Testing::StillMenuAssets(scratch).string(), "--data-dir",
                                  DataDir()};
    args.insert(args.end(), c.Args.begin(), c.Args.end());
    if (!c.Script.empty()) {
        // The script goes through the same replacement as the expected message, so both speak of
        // the same scene numbers.
        args.insert(args.end(), {"--script", Script(WithSceneCount(c.Script))});
    }
    auto r = Testing::RunBusbay(args, scratch.Path(), Testing::HANG_GUARD_SECONDS);
    EXPECT_EQ(r.ExitCode, c.ExitCode) << r.Err;
    EXPECT_NE(r.Err.find(WithSceneCount(c.Message)), std::string::npos) << r.Err;
    // A refused run has no summary, and parsing its empty output would throw, so the test ends
    // here.
    if (c.Seconds < 0.0) {
        EXPECT_TRUE(r.Out.empty()) << r.Out;
        return;
    }
    // A run whose wait gave up still tells what it did.
    auto summary = nlohmann::json::parse(r.LastLine());
    // Game time comes from the script and not from the machine's speed, so it can be compared as
    // an exact value.
    EXPECT_DOUBLE_EQ(summary["seconds"].get<double>(), c.Seconds) << r.LastLine();
}

// The expected seconds are the delay plus the wait's limit: "+1 wait-log ... --for 30" ends at 31
// s, and a wait with no limit given ends at 600 s. The quit after the 30 s wait is never reached,
// since giving up ends the run with code 3.
INSTANTIATE_TEST_SUITE_P(
    Cases, EndlessRunTest,
    ::testing::Values(
        EndlessRun{"NanSeconds", {"--headless", "--seconds", "nan"}, "", 2, SECONDS_RANGE + "'nan'", -1},
        EndlessRun{"NanSecondsInTheWindow", {"--seconds", "NaN"}, "", 2, SECONDS_RANGE + "'NaN'", -1},
        EndlessRun{"HugeDelayInDigits",
                   {"--headless"},
                   "+1000000000000000000000000000000 down W\n",
                   2,
                   "script:1: bad time '+1000000000000000000000000000000': a delay is +SECONDS, from 0 to "
                   "1000000 seconds",
                   -1},
        EndlessRun{"WaitForASceneTheBuildListHasNot",
                   {"--headless"},
                   "+1 tap Escape\nwait-scene {after}\n",
                   2,
                   "script:2: no scene {after} to wait for: the build list has {scenes} scenes, 0 to {last}, "
                   "and a run may add 1 more after them",
                   -1},
        EndlessRun{"WaitForALogLineThatNeverComes",
                   {"--headless"},
                   "wait-log never-ever\n",
                   3,
                   "script:1: still waiting for a log line containing 'never-ever' after 600 s",
                   600.0},
        EndlessRun{"WaitForALogLineWithALimit",
                   {"--headless"},
                   "+1 wait-log never-ever --for 30\nquit\n",
                   3,
                   "script:1: still waiting for a log line containing 'never-ever' after 30 s",
                   31.0},
        EndlessRun{"WaitForASceneThatNeverLoads",
                   {"--headless", "--level", "s1-01"},
                   "wait-scene {last} --for 2\n",
                   3,
                   "script:1: still waiting for scene {last} after 2 s",
                   2.0}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(ProgramTest, AWaitThatHoldsInTimeLetsTheScriptGoOn) {
    // The limit of 5 s is a ceiling, not a delay: the script goes on as soon as scene 2 is there.
    // The whole run, with its last 0.5 s, must therefore stay under 5 s.
    auto r = Run({"--headless", "--data-dir", DataDir(), "--level", "s1-01", "--script",
                  Script("wait-scene 2 --for 5\n+0.5 quit\n")});
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    auto summary = nlohmann::json::parse(r.LastLine());
    EXPECT_EQ(summary["scene"], 2);
    EXPECT_LT(summary["seconds"].get<double>(), 5.0);
}

TEST_F(ProgramTest, VersionAndHelpExitZero) {
    auto version = Run({"--version"});
    EXPECT_EQ(version.ExitCode, 0);
    EXPECT_NE(version.Out.find("busbay "), std::string::npos);
    // The help is held to what the cases above show: the 600 s limit of a wait and exit code 3
    // when it gives up.
    auto help = Run({"--help"});
    EXPECT_EQ(help.ExitCode, 0);
    EXPECT_NE(help.Out.find("--headless"), std::string::npos);
    EXPECT_NE(help.Out.find("600 s"), std::string::npos) << "the waits' default limit";
    EXPECT_NE(help.Out.find("3 a script that gave up waiting"), std::string::npos) << "the exit codes";
}

TEST_F(ProgramTest, BrokenAssetStopsStartUpWithTheFileAndPlace) {
    Testing::TempDir assets;
    // The full copy comes first, so that the one template replaced afterwards is the only
    // difference from the shipped assets. Writing it before the copy would make the copy fail on a
    // file that already exists.
    std::filesystem::copy(BUSBAY_SOURCE_ASSETS, assets.Path(), std::filesystem::copy_options::recursive);
    assets.Write("templates/Services.json",
                 R"({"object":{"name":"Services","components":[{"type":"Nope"}]}})");
    auto r = Testing::RunBusbay({"--assets", assets.Path().string(), "--headless", "--data-dir", DataDir()},
                                scratch.Path());
    EXPECT_EQ(r.ExitCode, 1);
    // The message joins the file's name and the path inside its JSON, down to the `type` that no
    // component has.
    EXPECT_NE(r.Err.find("templates/Services.json:/object/components/0/type"), std::string::npos) << r.Err;
}

} // namespace
