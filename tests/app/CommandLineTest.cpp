// The command line read in the test's own process: the refusals no program run below covers, the
// order in which they are found, and what a subcommand's words become.
#include "app/Options.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#ifndef BUSBAY_SOURCE_ASSETS
// Stands in when the build doesn't define the path; it is then relative to the folder the test is
// started in.
#define BUSBAY_SOURCE_ASSETS "assets"
#endif

namespace {

/// Reads `words` after the program's name, with the source assets given (so no search for them
/// runs), and keeps what went to stderr.
struct Parsed {
    // Run inside the result is empty when the line was refused, and ExitCode then holds the
    // reason. The tests print Err when a line they expect to be accepted is not.
    App::ParseResult Result;
    std::string Err;
};

// Takes the words by value because it puts the program's name and the assets flag in front of
// them. For {"plan"} the parser sees four words: busbay, --assets, the path and plan.
Parsed Parse(std::vector<std::string> words) {
    words.insert(words.begin(), {"busbay", "--assets", BUSBAY_SOURCE_ASSETS});
    std::vector<char*> argv;
    for (std::string& word : words) {
        // The pointers lead into the strings of `words`, so the list must be complete before this
        // loop and must stay unchanged until the parser has returned.
        argv.push_back(word.data());
    }
    ::testing::internal::CaptureStderr();
    // The parser runs between the start and the end of the capture. The capture must be ended on
    // each call, since the framework allows one at a time for stderr and the next Parse starts
    // another.
    App::ParseResult result = App::ParseCommandLine(static_cast<int>(argv.size()), argv.data());
    return {std::move(result), ::testing::internal::GetCapturedStderr()};
}

// Message is the text without the leading "busbay: " and the final line break, which the test
// adds.
struct Refusal {
    const char* Name;
    std::vector<std::string> Words;
    const char* Message;
};

class CommandLineRefusalTest : public ::testing::TestWithParam<Refusal> {};

TEST_P(CommandLineRefusalTest, StopsWithCode2AndOneLineThatSaysWhy) {
    const Parsed parsed = Parse(GetParam().Words);
    EXPECT_FALSE(parsed.Result.Run.has_value());
    EXPECT_EQ(parsed.Result.ExitCode, App::EXIT_BAD_USAGE);
    // Compares the whole of stderr, so a second complaint or a help text after the message fails
    // the case.
    EXPECT_EQ(parsed.Err, std::string("busbay: ") + GetParam().Message + "\n");
}

// The last two cases hold more than one mistake to fix the order of the checks.
// WindowBeforeSeconds has a window flag in a headless run and also a bad number, and only the flag
// may be reported. SecondsBeforeLevel has a bad number and also a bus without a level, and only
// the number may be reported.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLineRefusalTest,
    ::testing::Values(
        Refusal{"FullscreenHeadless",
                {"--headless", "--fullscreen"},
                "--fullscreen is for the window; leave out --headless"},
        Refusal{"StillLayerHeadless",
                {"--headless", "--still-layer"},
                "--still-layer is for the window; leave out --headless"},
        Refusal{"SizeHeadless",
                {"--headless", "--size", "800x600"},
                "--size is for the window; leave out --headless"},
        Refusal{"EmptyScreenshot", {"--screenshot", ""}, "--screenshot needs a file, not an empty value"},
        Refusal{"EmptyPlanLevel",
                {"plan", "--level", "", "--out", "x.txt"},
                "plan --level needs a level id, not an empty value"},
        Refusal{"EmptyPlanOut",
                {"plan", "--level", "s1-01", "--out", ""},
                "plan --out needs a file, not an empty value"},
        Refusal{"PlanBusNotANumber",
                {"plan", "--level", "s1-01", "--bus", "two", "--out", "x.txt"},
                "--bus needs a bus number (0 for the first bus), not 'two'"},
        // The first problem in the line's order is the one told: the window before the numbers,
        // the numbers before the level.
        Refusal{"WindowBeforeSeconds",
                {"--headless", "--fixed-frames", "--seconds", "soon"},
                "--fixed-frames is for the window; leave out --headless"},
        Refusal{"SecondsBeforeLevel",
                {"--seconds", "soon", "--bus", "1"},
                "--seconds needs a number of seconds from 0 to 1000000, not 'soon'"}),
    [](const auto& info) { return std::string(info.param.Name); });

// Looks for parts of the text and not the whole, as this refusal carries the hint about the help
// besides its own message.
TEST(CommandLineTest, FullscreenAndWindowedTogetherAreRefusedWithTheHelpHint) {
    const Parsed parsed = Parse({"--fullscreen", "--windowed"});
    EXPECT_EQ(parsed.Result.ExitCode, App::EXIT_BAD_USAGE);
    EXPECT_NE(parsed.Err.find("--fullscreen"), std::string::npos) << parsed.Err;
    EXPECT_NE(parsed.Err.find("Run 'busbay --help' for the flags."), std::string::npos) << parsed.Err;
}

// Neither --headless nor --autopilot is among the words, so both settings must come from the
// subcommand itself. The values differ from what a run would have by default, so a word that is
// dropped shows up.
TEST(CommandLineTest, PlanIsAHeadlessAutopilotRunOfItsLevelAndBus) {
    const Parsed parsed = Parse({"plan", "--level", "s2-03", "--bus", "2", "--out", "win.txt"});
    ASSERT_TRUE(parsed.Result.Run.has_value()) << parsed.Err;
    const App::Options& options = *parsed.Result.Run;
    EXPECT_EQ(options.Run, App::Options::Command::Plan);
    EXPECT_TRUE(options.Headless);
    EXPECT_TRUE(options.Autopilot);
    EXPECT_EQ(options.Level, "s2-03");
    EXPECT_EQ(options.Bus, 2);
    EXPECT_EQ(options.PlanOut, "win.txt");
}

TEST(CommandLineTest, TheDataFolderMayStandOnEitherSideOfTheSaveWord) {
    // The same words in two orders must give the same options. The folder is only named, never
    // opened by the test, and the reset is parsed here but not carried out.
    for (const std::vector<std::string>& words :
         {std::vector<std::string>{"--data-dir", "/tmp/kept", "save", "reset", "--yes"},
          std::vector<std::string>{"save", "reset", "--yes", "--data-dir", "/tmp/kept"}}) {
        const Parsed parsed = Parse(words);
        ASSERT_TRUE(parsed.Result.Run.has_value()) << parsed.Err;
        EXPECT_EQ(parsed.Result.Run->Run, App::Options::Command::SaveReset);
        EXPECT_TRUE(parsed.Result.Run->Yes);
        EXPECT_EQ(parsed.Result.Run->DataDir, "/tmp/kept");
    }
}

} // namespace
