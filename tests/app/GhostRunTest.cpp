#include "harness/RunProgram.hpp"
#include "harness/TempDir.hpp"
#include "progress/ghosts/GhostTrail.hpp"

#include <gmock/gmock.h>
#include <nlohmann/json.hpp>

#include <fstream>

namespace {

using Data::Ghosts::GhostTrail;
using ::testing::HasSubstr;
using ::testing::Not;

const char* const GHOST = "data/ghosts/s1-01.bus0.ghost";

/// Runs of the first level from its example script (a three-star win in 16.433 s), in one data
/// folder, so each run sees the ghost the one before left.
class GhostRunTest : public ::testing::Test {
protected:
    Testing::ProgramResult Play(const std::string& script) {
        return Testing::RunBusbay({"--assets", BUSBAY_SOURCE_ASSETS, "--data-dir",
                                   (scratch.Path() / "data").string(), "--headless", "--level", "s1-01",
                                   "--script", script},
                                  scratch.Path(), Testing::HANG_GUARD_SECONDS);
    }
    static std::string Example() { return std::string(BUSBAY_SOURCE_ASSETS) + "/../examples/park-s1-01.txt"; }
    /// The same win, started two seconds later.
    std::string SlowerScript() {
        std::ifstream in(Example());
        std::string text(std::istreambuf_iterator<char>(in), {});
        const std::string first = "+0.0125 down W";
        text.replace(text.find(first), first.size(), "+2.0125 down W");
        scratch.Write("slower.txt", text);
        return (scratch.Path() / "slower.txt").string();
    }
    GhostTrail Ghost() {
        std::string problem;
        auto trail = GhostTrail::Decode(scratch.Read(GHOST), problem);
        EXPECT_TRUE(trail) << problem;
        return trail.value_or(GhostTrail{});
    }
    /// The save document as stored (the records; the achievements count every run).
    std::string StoredData() {
        return nlohmann::json::parse(scratch.Read("data/prefs.json"))["StoredData"].get<std::string>();
    }
    static float SummaryTime(const Testing::ProgramResult& run) {
        return nlohmann::json::parse(run.LastLine())["time"].get<float>();
    }

    Testing::TempDir scratch;
};

TEST_F(GhostRunTest, OnlyAWinThatBeatsTheGhostReplacesIt) {
    auto first = Play(Example());
    ASSERT_EQ(first.ExitCode, 0) << first.Err;
    EXPECT_THAT(first.Err, HasSubstr("Ghost: this run (16.43 s) is now the ghost of s1-01 with bus 0"));
    GhostTrail kept = Ghost();
    EXPECT_NEAR(kept.Time, SummaryTime(first), 1e-3);
    EXPECT_GT(kept.BayEntry, 0.0f);
    EXPECT_GT(kept.Placed, kept.BayEntry);
    EXPECT_LT(kept.Placed, kept.Time);
    const std::string bytes = scratch.Read(GHOST);

    auto slower = Play(SlowerScript());
    ASSERT_EQ(slower.ExitCode, 0) << slower.Err;
    EXPECT_EQ(nlohmann::json::parse(slower.LastLine())["result"], "won");
    EXPECT_GT(SummaryTime(slower), SummaryTime(first) + 1.5f);
    EXPECT_EQ(scratch.Read(GHOST), bytes);
    // Behind the ghost at both checkpoints, by the two seconds it started late.
    EXPECT_THAT(slower.Err, HasSubstr("Ghost: at the bay entry, +2.0 s to the best run"));
    EXPECT_THAT(slower.Err, HasSubstr("Ghost: placed, +2.0 s to the best run"));

    // A ghost slower than this win gives way to it.
    kept.Time = 500.0f;
    scratch.Write(GHOST, kept.Encode());
    auto again = Play(Example());
    ASSERT_EQ(again.ExitCode, 0) << again.Err;
    EXPECT_NEAR(Ghost().Time, SummaryTime(first), 1e-3);
}

TEST_F(GhostRunTest, TheGhostCollidesWithNothingAndCountsNothing) {
    auto without = Play(Example());
    ASSERT_EQ(without.ExitCode, 0) << without.Err;
    const std::string save = StoredData();
    // The ghost starts where the bus does, on top of it, and drives its whole way beside it.
    auto with = Play(Example());
    ASSERT_EQ(with.ExitCode, 0) << with.Err;
    EXPECT_THAT(with.Err, HasSubstr("its ghost drives beside the bus"));
    EXPECT_EQ(with.LastLine(), without.LastLine());
    EXPECT_THAT(with.Err, Not(HasSubstr("is now the ghost")));
    EXPECT_THAT(with.Err, HasSubstr("Ghost: placed, \u00b10.0 s to the best run"));
    // The same records: the second win wrote the same stars and time over them.
    EXPECT_EQ(StoredData(), save);
}

TEST_F(GhostRunTest, ADamagedGhostIsKeptAsideAndThePlayGoesOnWithoutIt) {
    auto clean = Play(Example());
    ASSERT_EQ(clean.ExitCode, 0) << clean.Err;
    std::filesystem::remove_all(scratch.Path() / "data");
    GhostTrail future;
    future.Poses.resize(3);
    future.Time = 1.0f;
    std::string damaged = future.Encode();
    damaged[8] = 7;
    scratch.Write(GHOST, damaged);
    auto run = Play(Example());
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_EQ(run.LastLine(), clean.LastLine());
    EXPECT_THAT(run.Err,
                HasSubstr("ghosts/s1-01.bus0.ghost can't be used (version 7, which this game does not "
                          "read (it reads 1)); kept it as "));
    // Renamed aside as it was, named for the moment the level started on the headless clock.
    EXPECT_EQ(scratch.Read("data/ghosts/s1-01.bus0.ghost.bad-20260101T000001Z"), damaged);
    // With no ghost left, the win is the new one.
    EXPECT_NEAR(Ghost().Time, SummaryTime(clean), 1e-3);
}

TEST_F(GhostRunTest, TheSettingsSwitchTurnsTheGhostOffButRunsAreStillKept) {
    ASSERT_EQ(Play(Example()).ExitCode, 0);
    scratch.Write("off.txt",
                  "wait-scene 1\n+1 click MainMenu/SettingsBtn\n+0.5 click SettingsPopup/GhostToggle\n"
                  "+0.5 quit\n");
    auto off = Testing::RunBusbay({"--assets", BUSBAY_SOURCE_ASSETS, "--data-dir",
                                   (scratch.Path() / "data").string(), "--headless", "--script",
                                   (scratch.Path() / "off.txt").string()},
                                  scratch.Path(), Testing::HANG_GUARD_SECONDS);
    ASSERT_EQ(off.ExitCode, 0) << off.Err;
    EXPECT_EQ(nlohmann::json::parse(scratch.Read("data/prefs.json"))["ghost"], 0);

    GhostTrail slow = Ghost();
    slow.Time = 500.0f;
    scratch.Write(GHOST, slow.Encode());
    auto run = Play(Example());
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_THAT(run.Err, HasSubstr("took 500.00 s; the ghost is off"));
    EXPECT_THAT(run.Err, Not(HasSubstr("to the best run")));
    EXPECT_NEAR(Ghost().Time, SummaryTime(run), 1e-3);
}

TEST_F(GhostRunTest, SaveShowListsTheGhostsAndResetRemovesThem) {
    ASSERT_EQ(Play(Example()).ExitCode, 0);
    const std::vector<std::string> data = {"--assets", BUSBAY_SOURCE_ASSETS, "--data-dir",
                                           (scratch.Path() / "data").string()};
    auto show = Testing::RunBusbay({"save", "show", data[0], data[1], data[2], data[3]}, scratch.Path());
    EXPECT_THAT(show.Out, HasSubstr("ghosts:\n  s1-01, bus 0: 16.43 s, "));
    auto reset =
        Testing::RunBusbay({"save", "reset", "--yes", data[0], data[1], data[2], data[3]}, scratch.Path());
    EXPECT_EQ(reset.ExitCode, 0) << reset.Err;
    EXPECT_THAT(reset.Out, HasSubstr("with 1 ghost"));
    EXPECT_FALSE(std::filesystem::exists(scratch.Path() / GHOST));
}

} // namespace
