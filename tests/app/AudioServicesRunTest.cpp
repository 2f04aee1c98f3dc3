// The music and the volumes in a whole run of the program.
#include "harness/RunProgram.hpp"
#include "harness/TempDir.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <string>

namespace {

class AudioServicesRunTest : public ::testing::Test {
protected:
    // The common flags go in front of the test's own. Runs within one test share a data folder, so
    // the second one finds the preferences of the first.
    Testing::ProgramResult Run(std::vector<std::string> args) {
        args.insert(args.begin(), {"--assets", BUSBAY_SOURCE_ASSETS, "--headless", "--data-dir", DataDir()});
        return Testing::RunBusbay(args, scratch.Path());
    }
    std::string DataDir() const { return (scratch.Path() / "data").string(); }
    // The file is read again on each call, so a check after a run sees what that run wrote.
    nlohmann::json Prefs() const {
        return nlohmann::json::parse(std::ifstream(scratch.Path() / "data" / "prefs.json"));
    }

    Testing::TempDir scratch;
};

TEST_F(AudioServicesRunTest, TheMusicStartsBeforeTheVolumesAndBothStopInThatOrder) {
    auto r = Run({"--seconds", "1"});
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    size_t music = r.Err.find("info: Music manager initialized");
    size_t settings = r.Err.find("info: User settings manager initialized");
    size_t musicEnd = r.Err.find("info: Music manager disposed");
    size_t settingsEnd = r.Err.find("info: User settings manager disposed");
    // A line that is missing gives npos, the largest size_t. Checking the first and last positions
    // is enough: the two between them must be smaller than settingsEnd, so they can't be npos
    // either.
    ASSERT_NE(music, std::string::npos) << r.Err;
    ASSERT_NE(settingsEnd, std::string::npos) << r.Err;
    EXPECT_LT(music, settings);
    EXPECT_LT(settings, musicEnd);
    EXPECT_LT(musicEnd, settingsEnd);
}

TEST_F(AudioServicesRunTest, AFirstRunStoresTheDefaultVolumesAndALaterRunKeepsTheStoredOnes) {
    ASSERT_EQ(Run({"--seconds", "0.5"}).ExitCode, 0);
    EXPECT_FLOAT_EQ(Prefs()["music_volume"].get<float>(), 0.8f);
    EXPECT_FLOAT_EQ(Prefs()["sounds_volume"].get<float>(), 1.0f);

    nlohmann::json prefs = Prefs();
    prefs["music_volume"] = 0.25;
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before the next run opens it.
    std::ofstream(scratch.Path() / "data" / "prefs.json") << prefs.dump();
    ASSERT_EQ(Run({"--seconds", "0.5"}).ExitCode, 0);
    // 0.25 differs from the default of 0.8, so a run that wrote the defaults again would fail
    // here.
    EXPECT_FLOAT_EQ(Prefs()["music_volume"].get<float>(), 0.25f);
}

} // namespace
