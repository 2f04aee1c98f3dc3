// The ads in whole runs of the program, driven by scripts, on the local ad SDK.
#include "harness/RunProgram.hpp"
#include "harness/TempDir.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <string>

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

/// Loses s1-01 by driving into its end wall three times, starting `after` seconds after the
/// level has loaded, then waits `tail` (more script lines).
std::string CrashScript(int after, const std::string& tail) {
    // With `after` = 45, W is held from 45 s to 52 s, S backs the bus off until 55 s, W drives
    // again until 58 s, S backs off until 61 s, and W then stays down for the third hit. That last
    // drive has no fixed length: the script waits for the log line of the lose screen, so the
    // times in `tail` count from the loss and not from the level's start.
    return "wait-scene 2\n+" + std::to_string(after) +
           " down W\n+7 up W\ndown S\n+3 up S\ndown W\n+3 up W\ndown S\n+3 up S\ndown W\n"
           "wait-log HUD: the lose screen is shown --for 30\nup W\n" +
           tail;
}

class AdsRunTest : public ::testing::Test {
protected:
    // Each call overwrites script.txt but keeps the same data folder, so a second Play in one test
    // starts from what the first one saved. `extra` goes after the common flags.
    Testing::ProgramResult Play(const std::string& script, std::vector<std::string> extra = {}) {
        scratch.Write("script.txt", script);
        std::vector<std::string> args = {"--assets",
                                         BUSBAY_SOURCE_ASSETS,
                                         "--headless",
                                         "--data-dir",
                                         (scratch.Path() / "data").string(),
                                         "--script",
                                         (scratch.Path() / "script.txt").string()};
        args.insert(args.end(), extra.begin(), extra.end());
        // The time limit is there for a run whose script never reaches its quit line.
        return Testing::RunBusbay(args, scratch.Path(), Testing::HANG_GUARD_SECONDS);
    }
    // The summary is the last line a run prints. Parsing throws when that line is not JSON, so the
    // tests assert the exit code first and show stderr when it is wrong.
    static nlohmann::json Summary(const Testing::ProgramResult& r) {
        return nlohmann::json::parse(r.LastLine());
    }

    Testing::TempDir scratch;
};

TEST_F(AdsRunTest, ALossAfterTheCooldownShowsAnInterstitialThatClosesOverThePausedGame) {
    // Waiting 45 s puts the loss more than a minute into the level. The test below uses the same
    // script with 0 and gets no ad, so the wait is what makes the difference.
    auto up = Play(CrashScript(45, "+1 quit\n"), {"--level", "s1-01"});
    ASSERT_EQ(up.ExitCode, 0) << up.Err;
    nlohmann::json shown = Summary(up);
    EXPECT_EQ(shown["result"], "lost");
    // The whole object is compared, so a field added to the summary's ads has to be added here and
    // in the other tests that compare it.
    EXPECT_EQ(shown["ads"],
              nlohmann::json::parse(R"({"banner":false,"interstitialVisible":true,"shown":1})"));
    EXPECT_EQ(shown["paused"], true);

    // Escape before the close button has come reaches nothing under the ad; once it is there,
    // Escape closes the ad as the button does.
    auto closed =
        Play(CrashScript(45, "+2 tap Escape\n+1 ad close\n+3 tap Escape\n+1 quit\n"), {"--level", "s1-01"});
    ASSERT_EQ(closed.ExitCode, 0) << closed.Err;
    // Too early the first time: the close button comes 5 s after the ad.
    EXPECT_THAT(closed.Err, HasSubstr("ad close: the interstitial's close button shows in"));
    nlohmann::json after = Summary(closed);
    EXPECT_EQ(after["ads"],
              nlohmann::json::parse(R"({"banner":false,"interstitialVisible":false,"shown":1})"));
    EXPECT_EQ(after["paused"], true);
    // The same popups as in the run without Escape prove that neither key press reached the lose
    // screen under the ad.
    EXPECT_EQ(after["popups"], shown["popups"]);
}

TEST_F(AdsRunTest, ALossSoonAfterStartUpShowsNoAdAndTheBannerIsUpOnlyWhilePlaying) {
    auto playing = Play("wait-scene 2\n+3 quit\n", {"--level", "s1-01"});
    ASSERT_EQ(playing.ExitCode, 0) << playing.Err;
    EXPECT_EQ(Summary(playing)["ads"]["banner"], true);

    auto lost = Play(CrashScript(0, "+1 quit\n"), {"--level", "s1-01"});
    ASSERT_EQ(lost.ExitCode, 0) << lost.Err;
    nlohmann::json summary = Summary(lost);
    EXPECT_EQ(summary["result"], "lost");
    EXPECT_EQ(summary["ads"],
              nlohmann::json::parse(R"({"banner":false,"interstitialVisible":false,"shown":0})"));
    // An early loss leaves the game running, unlike the late loss above, which pauses it.
    EXPECT_EQ(summary["paused"], false);
}

TEST_F(AdsRunTest, TheBannerIsDownOnTheWinScreen) {
    std::ifstream example(std::string(BUSBAY_SOURCE_ASSETS) + "/../examples/park-s1-01.txt");
    // The extra parentheses around the first argument keep this from being read as the declaration
    // of a function. The script is the shipped example that parks the bus, so a change to that
    // example changes this test too.
    std::string script((std::istreambuf_iterator<char>(example)), std::istreambuf_iterator<char>());
    auto won = Play(script, {"--level", "s1-01"});
    ASSERT_EQ(won.ExitCode, 0) << won.Err;
    nlohmann::json summary = Summary(won);
    EXPECT_EQ(summary["result"], "won");
    EXPECT_EQ(summary["ads"]["banner"], false);
    EXPECT_EQ(summary["ads"]["shown"], 0);
}

TEST_F(AdsRunTest, AMalformedSdkSettingIsABadUsageThatNamesIt) {
    // The child process inherits the variable. It is removed right after the run and before the
    // checks, so that a failed assertion can't leave it set for later tests. The first setting,
    // init=1, is well formed, and the message must name the second one alone.
    setenv("BUSBAY_ADSDK", "init=1;fill=sometimes", 1);
    auto r = Play("quit\n");
    unsetenv("BUSBAY_ADSDK");
    EXPECT_EQ(r.ExitCode, 2);
    EXPECT_THAT(r.Err, HasSubstr("BUSBAY_ADSDK: 'fill=sometimes': expected a fill pattern"));
}

TEST_F(AdsRunTest, AnAdThatNeverFillsIsRetriedAndTheGameStillPauses) {
    // The variable makes the SDK answer each request with no ad, while the script is the one that
    // brings up an interstitial in the first test.
    setenv("BUSBAY_ADSDK", "fill=nofill", 1);
    auto r = Play(CrashScript(45, "+1 quit\n"), {"--level", "s1-01"});
    unsetenv("BUSBAY_ADSDK");
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_THAT(r.Err, HasSubstr("Failed to load banner! [NoFill] Msg:"));
    nlohmann::json summary = Summary(r);
    EXPECT_EQ(summary["ads"],
              nlohmann::json::parse(R"({"banner":false,"interstitialVisible":false,"shown":0})"));
    // The pause belongs to the late loss and not to the ad: nothing was shown, yet the game is
    // paused.
    EXPECT_EQ(summary["paused"], true);
    // The account's values never reach the log.
    nlohmann::json ads =
        nlohmann::json::parse(std::ifstream(std::string(BUSBAY_SOURCE_ASSETS) + "/settings/ads.json"));
    // The values are read from the settings file, so a changed account is checked without touching
    // the test. Each value must be a string, because get throws on another type. A failure prints
    // the field's name and not its value, though the matcher's own text still holds it.
    for (const auto& [name, value] : ads["fields"]["_account"].items()) {
        EXPECT_THAT(r.Err, Not(HasSubstr(value.get<std::string>()))) << name;
    }
}

TEST_F(AdsRunTest, TheMoreGamesPopupOpensItsStoreLinkAndClosesOnlyAfterItsCountdown) {
    // Escape comes 0.5 s after the download click, 1.5 s after the popup was opened, which is
    // within the countdown, so the popup must still be listed at the end.
    auto early = Play("wait-scene 1\n+1 click MainMenu/MoreGamesBtn\n+1 click AppAdsPopup/DownloadBtn\n"
                      "+0.5 tap Escape\n+0.5 quit\n");
    ASSERT_EQ(early.ExitCode, 0) << early.Err;
    EXPECT_THAT(early.Err, HasSubstr("Would open the address 'https://busbay.example/apps/harbour-tug'"));
    EXPECT_EQ(Summary(early)["popups"], nlohmann::json::parse(R"(["AppAdsPopup"])"));

    // Here Escape comes 31 s after the click that opens the popup, and the list of popups must be
    // empty.
    auto late = Play("wait-scene 1\n+1 click MainMenu/MoreGamesBtn\n+31 tap Escape\n+0.5 quit\n");
    ASSERT_EQ(late.ExitCode, 0) << late.Err;
    EXPECT_EQ(Summary(late)["popups"], nlohmann::json::parse("[]"));
    EXPECT_THAT(late.Err, Not(HasSubstr("Could not load app icon")));
}

} // namespace
