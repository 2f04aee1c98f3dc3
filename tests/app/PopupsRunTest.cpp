// The settings and quit popups in whole runs of the program, driven by scripts.
#include "harness/RunProgram.hpp"
#include "harness/TempDir.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using ::testing::HasSubstr;

// Keeps the script and the data folder in one scratch folder per test. Runs within a test share
// that data folder, so preferences stored by one run are there for the next.
class PopupsRunTest : public ::testing::Test {
protected:
    // Overwrites the same script file on each call, so it serves one run at a time.
    Testing::ProgramResult Play(const std::string& script) {
        scratch.Write("script.txt", script);
        return Testing::RunBusbay({"--assets", BUSBAY_SOURCE_ASSETS, "--headless", "--data-dir", DataDir(),
                                   "--script", (scratch.Path() / "script.txt").string()},
                                  scratch.Path(), Testing::HANG_GUARD_SECONDS);
    }
    std::string DataDir() const { return (scratch.Path() / "data").string(); }
    // Throws when the run has left no readable preferences file.
    nlohmann::json Prefs() const {
        return nlohmann::json::parse(std::ifstream(scratch.Path() / "data" / "prefs.json"));
    }
    // The run prints its summary as JSON on the last line of its output.
    static nlohmann::json Summary(const Testing::ProgramResult& r) {
        return nlohmann::json::parse(r.LastLine());
    }

    Testing::TempDir scratch;
};

TEST_F(PopupsRunTest, SettingsOpenAtTheStoredVolumesKeysMoveThemAndQuitYesEndsTheRunInOrder) {
    std::filesystem::create_directories(DataDir());
    // Written before the run so that the sliders open at known values. Two taps of Right then take
    // the music from 0.3 to 0.5, and one tap of Left takes the sounds from 0.6 to 0.5, so a tap is
    // worth 0.1.
    std::ofstream(scratch.Path() / "data" / "prefs.json") << R"({"music_volume":0.3,"sounds_volume":0.6})";
    // The first arrow moves the focus into the popup (its music slider), the next ones move it.
    auto r = Play("wait-scene 1\n"
                  "+1 click MainMenu/SettingsBtn\n"
                  "+0.1 tap Down\n+0.1 tap Right\n+0.1 tap Right\n"
                  "+0.1 tap Down\n+0.1 tap Left\n"
                  "+0.1 tap Escape\n"
                  "+0.2 click MainMenu/QuitBtn\n"
                  "+1 click QuitPopup/YesBtn\n"
                  "+5 wait-log the-run-should-have-ended --for 1\n");
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    nlohmann::json summary = Summary(r);
    // The delays up to the click on yes add up to 2.8 s after the menu scene is there, while the
    // last wait would not even begin before 7.8 s. A run that reached that wait would also end
    // with code 3 instead of 0.
    EXPECT_LT(summary["seconds"].get<double>(), 4.0) << "yes ended the run, not the script";
    EXPECT_EQ(summary["popups"], nlohmann::json::array({"QuitPopup"}));
    EXPECT_THAT(r.Err, HasSubstr("Achievements disposed")) << "the orderly end";
    EXPECT_NEAR(Prefs()["music_volume"].get<double>(), 0.5, 1e-5);
    EXPECT_NEAR(Prefs()["sounds_volume"].get<double>(), 0.5, 1e-5);
}

TEST_F(PopupsRunTest, EscapeOnTheMainMenuAsksAndInAPopupClosesIt) {
    // The popups are those still open when the run quits, so an empty list means that the popup
    // was closed again.
    struct Case {
        const char* Script;
        std::vector<std::string> Popups;
    };
    for (const Case& c : {
             Case{"wait-scene 1\n+1 tap Escape\n+1 quit\n", {"QuitPopup"}},
             Case{"wait-scene 1\n+1 tap Escape\n+1 tap Escape\n+1 quit\n", {}},
             Case{"wait-scene 1\n+1 click MainMenu/QuitBtn\n+1 click QuitPopup/NoBtn\n+1 quit\n", {}},
             Case{"wait-scene 1\n+1 click MainMenu/SettingsBtn\n+1 quit\n", {"SettingsPopup"}},
             Case{"wait-scene 1\n+1 click MainMenu/SettingsBtn\n+0.5 tap Escape\n+1 quit\n", {}},
             Case{"wait-scene 1\n+1 click MainMenu/SettingsBtn\n+0.5 click SettingsPopup/BackBtn\n+1 quit\n",
                  {}},
             Case{"network off\nwait-scene 1\n+1 quit\n", {"InternetPopup"}},
         }) {
        auto r = Play(c.Script);
        // Stops at the first run that fails, as there may be no summary to read from it.
        ASSERT_EQ(r.ExitCode, 0) << c.Script << r.Err;
        nlohmann::json summary = Summary(r);
        // An empty vector turns into an empty JSON array, not null, so it matches a summary with
        // no open popups.
        EXPECT_EQ(summary["popups"], nlohmann::json(c.Popups)) << c.Script;
        EXPECT_EQ(summary["screen"], "MainMenu") << c.Script;
    }
}

TEST_F(PopupsRunTest, OfflineALevelPlaysOnWithoutTheInternetPopupAndTheMenuShowsIt) {
    // Play has no place for a level, so this starts the program itself with one, and the scripts
    // wait for scene 2 instead of the menu's scene 1.
    auto inLevel = [&](const std::string& script) {
        scratch.Write("level.txt", script);
        return Testing::RunBusbay({"--assets", BUSBAY_SOURCE_ASSETS, "--headless", "--data-dir", DataDir(),
                                   "--level", "s1-01", "--script", (scratch.Path() / "level.txt").string()},
                                  scratch.Path(), Testing::HANG_GUARD_SECONDS);
    };
    // The HUD stays clear while the level is played offline...
    auto level = inLevel("network off\nwait-scene 2\n+3 quit\n");
    ASSERT_EQ(level.ExitCode, 0) << level.Err;
    EXPECT_EQ(Summary(level)["screen"], "Overlay");
    EXPECT_EQ(Summary(level)["popups"], nlohmann::json::array());
    // ...and back in the menu the popup comes.
    auto menu =
        inLevel("network off\nwait-scene 2\n+2 tap Escape\n+0.5 click PauseScreen/MenuBtn\n+4 quit\n");
    ASSERT_EQ(menu.ExitCode, 0) << menu.Err;
    EXPECT_EQ(Summary(menu)["screen"], "MainMenu") << menu.Err;
    EXPECT_EQ(Summary(menu)["popups"], nlohmann::json::array({"InternetPopup"}));
}

TEST_F(PopupsRunTest, WithKeysAloneEscapeRightAndEnterLeaveTheGame) {
    // The focus lands on "stay"; Right moves it to "quit".
    auto r =
        Play("wait-scene 1\n+1 tap Escape\n+0.5 tap Enter\n+0.5 tap Escape\n+0.5 tap Right\n+0.1 tap Enter\n"
             "+5 wait-log the-run-should-have-ended --for 1\n");
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_LT(Summary(r)["seconds"].get<double>(), 4.5);
}

TEST_F(PopupsRunTest, TheLegalLinksAreOnlyLoggedInAHeadlessRun) {
    auto r = Play("wait-scene 1\n+1 click MainMenu/SettingsBtn\n+0.2 click SettingsPopup/PrivacyPolicyBtn\n"
                  "+0.2 click SettingsPopup/TermsOfUseBtn\n+0.2 quit\n");
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    // The game's own pages, both files of its assets folder (the address is quoted shortened
    // past 80 characters, so only its start is looked at).
    const std::string opened = "Would open the address 'file:///";
    const size_t first = r.Err.find(opened);
    ASSERT_NE(first, std::string::npos) << r.Err;
    // Searching from one past the first match makes sure that this is a second address, one for
    // each of the two clicks.
    EXPECT_NE(r.Err.find(opened, first + 1), std::string::npos) << r.Err;
}

} // namespace
