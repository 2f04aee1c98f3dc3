// The autopilot drives the real bus through the real game: every shipped level with every bus
// must be won with three stars, and what it cannot win it must say so and stop.
#include "harness/RunProgram.hpp"
#include "harness/TempDir.hpp"

#include <gmock/gmock.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <fstream>

namespace {

using ::testing::HasSubstr;

nlohmann::json ReadAsset(const std::filesystem::path& assets, const std::string& id) {
    std::ifstream in(assets / (id + ".json"));
    return nlohmann::json::parse(in);
}

struct LevelAndBus {
    std::string Level;
    int Bus = 0;
    /// The level's par time in the catalogue, whole seconds (0 for none).
    int Par = 0;
};

/// Every level of every season the catalogue lists, with every bus of its list.
std::vector<LevelAndBus> ShippedLevelsAndBuses() {
    std::filesystem::path assets = BUSBAY_SOURCE_ASSETS;
    nlohmann::json collection = ReadAsset(assets, "installers/CollectionInstaller")["fields"];
    std::vector<LevelAndBus> cases;
    for (const auto& season : collection["_levelSeasons"]) {
        nlohmann::json levels = ReadAsset(assets, season.get<std::string>())["fields"]["_levels"];
        for (const auto& level : levels) {
            nlohmann::json fields = ReadAsset(assets, level.get<std::string>())["fields"];
            std::string id = fields["_saveId"];
            for (int bus = 0; bus < static_cast<int>(collection["_buses"].size()); ++bus) {
                cases.push_back({id, bus, fields.value("_parTime", 0)});
            }
        }
    }
    return cases;
}

class AutopilotRun : public ::testing::Test {
protected:
    Testing::ProgramResult Run(std::vector<std::string> args,
                               const std::string& assets = BUSBAY_SOURCE_ASSETS) {
        args.insert(args.begin(), {"--assets", assets, "--data-dir", (scratch.Path() / "data").string()});
        // No run of the autopilot may go on for ever: the fence fails the test instead.
        return Testing::RunBusbay(args, scratch.Path(), Testing::HANG_GUARD_SECONDS);
    }
    Testing::TempDir scratch;
};

class ProofTableTest : public AutopilotRun, public ::testing::WithParamInterface<LevelAndBus> {};

TEST_P(ProofTableTest, TheAutopilotWinsWithThreeStars) {
    const LevelAndBus& c = GetParam();
    auto run = Run({"--headless", "--level", c.Level, "--bus", std::to_string(c.Bus), "--autopilot"});
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    auto summary = nlohmann::json::parse(run.LastLine());
    // The autopilot's last line on stderr says where the bus stopped.
    EXPECT_EQ(summary["result"], "won") << "level " << c.Level << ", bus " << c.Bus << ": " << run.Err;
    EXPECT_EQ(summary["stars"], 3) << "level " << c.Level << ", bus " << c.Bus << ": " << run.Err;
    if (c.Bus == 0) {
        // The par time is the autopilot's winning time with the first bus, give or take the
        // second that builds with other floating-point code may differ by.
        EXPECT_NEAR(summary["time"].get<double>(), c.Par, 1.0)
            << "level " << c.Level
            << ": the catalogue's par time is out of date; run tools/refresh-par-times.py";
    }
}

INSTANTIATE_TEST_SUITE_P(Shipped, ProofTableTest, ::testing::ValuesIn(ShippedLevelsAndBuses()),
                         [](const auto& info) {
                             std::string name = info.param.Level + "_bus" + std::to_string(info.param.Bus);
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

/// Every shipped level's example script, as `busbay plan` wrote it, wins it with three stars.
class ExampleScriptProofTest : public AutopilotRun, public ::testing::WithParamInterface<std::string> {};

std::vector<std::string> ShippedLevels() {
    std::vector<std::string> levels;
    for (const LevelAndBus& c : ShippedLevelsAndBuses()) {
        if (c.Bus == 0) {
            levels.push_back(c.Level);
        }
    }
    return levels;
}

TEST_P(ExampleScriptProofTest, TheLevelsExampleWinsWithThreeStars) {
    const std::string& level = GetParam();
    std::string script = std::string(BUSBAY_SOURCE_ASSETS) + "/../examples/park-" + level + ".txt";
    ASSERT_TRUE(std::filesystem::exists(script)) << "no example script for " << level
                                                 << "; write one with `busbay plan --level " << level
                                                 << " --out " << script << "`";
    auto run = Run({"--headless", "--level", level, "--script", script});
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    auto summary = nlohmann::json::parse(run.LastLine());
    EXPECT_EQ(summary["level"], level);
    EXPECT_EQ(summary["result"], "won") << level << ": " << run.LastLine();
    EXPECT_EQ(summary["stars"], 3) << level << ": " << run.LastLine();
}

INSTANTIATE_TEST_SUITE_P(Shipped, ExampleScriptProofTest, ::testing::ValuesIn(ShippedLevels()),
                         [](const auto& info) {
                             std::string name = info.param;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

TEST_F(AutopilotRun, ALevelWithTheBayWalledOffIsReportedAsUnwinnable) {
    // A copy of the assets where a wall closes the reverse bay's mouth.
    std::filesystem::path assets = scratch.Path() / "assets";
    std::filesystem::copy(BUSBAY_SOURCE_ASSETS, assets, std::filesystem::copy_options::recursive);
    nlohmann::json scene = ReadAsset(assets, "scenes/Level02");
    auto& layout = scene["objects"][0]["children"][0]["children"];
    layout.push_back({{"name", "Blocker"},
                      {"transform", {{"position", {0, 0, 40}}}},
                      {"components", {{{"type", "BoxCollider"}, {"fields", {{"Size", {12, 0.5}}}}}}}});
    std::ofstream(assets / "scenes/Level02.json") << scene.dump();

    auto run = Run({"--headless", "--level", "s1-03", "--autopilot"}, assets.string());
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_THAT(run.Err, HasSubstr("autopilot: no way into the bay; the bus stands at x 0.0, z 59.4"));
    auto summary = nlohmann::json::parse(run.LastLine());
    EXPECT_TRUE(summary["result"].is_null());
    // It gave up at once instead of playing out the run's time.
    EXPECT_LT(summary["seconds"].get<double>(), 5.0);
}

TEST_F(AutopilotRun, PlanWritesTheSameScriptEveryTimeAndItReplaysTheWin) {
    auto first =
        Run({"plan", "--level", "s1-02", "--bus", "1", "--out", (scratch.Path() / "a.txt").string()});
    ASSERT_EQ(first.ExitCode, 0) << first.Err;
    auto second =
        Run({"plan", "--level", "s1-02", "--bus", "1", "--out", (scratch.Path() / "b.txt").string()});
    ASSERT_EQ(second.ExitCode, 0) << second.Err;
    std::string script = scratch.Read("a.txt");
    EXPECT_EQ(script, scratch.Read("b.txt"));
    EXPECT_THAT(script, HasSubstr("wait-scene 2\n"));
    // The player's data folder was never touched by planning.
    EXPECT_FALSE(std::filesystem::exists(scratch.Path() / "data"));

    auto replay = Run(
        {"--headless", "--level", "s1-02", "--bus", "1", "--script", (scratch.Path() / "a.txt").string()});
    ASSERT_EQ(replay.ExitCode, 0) << replay.Err;
    auto summary = nlohmann::json::parse(replay.LastLine());
    EXPECT_EQ(summary["result"], "won") << script;
    EXPECT_EQ(summary["stars"], 3);
}

TEST_F(AutopilotRun, PlanThatCannotWriteItsFileSaysWhy) {
    auto run =
        Run({"plan", "--level", "s1-01", "--out", (scratch.Path() / "no-such-folder" / "a.txt").string()});
    EXPECT_EQ(run.ExitCode, 1) << run.Err;
    EXPECT_THAT(run.Err, HasSubstr("busbay: plan: can't write '"));
    EXPECT_THAT(run.Err, HasSubstr(": No such file or directory\n"));
}

TEST_F(AutopilotRun, BadUsageIsRefused) {
    struct Case {
        std::vector<std::string> Args;
        const char* Message;
    };
    const Case cases[] = {
        {{"--headless", "--autopilot"}, "--autopilot drives a level; give --level too"},
        {{"--headless", "--level", "s1-01", "--autopilot", "--script",
          BUSBAY_SOURCE_ASSETS "/../examples/demo.txt"},
         "--autopilot and --script both drive the bus"},
        {{"plan", "--level", "s1-01"}, "--out"},
        {{"plan", "--level", "s9-99", "--out", "x.txt"}, "no level 's9-99'"},
        {{"plan", "--level", "s1-01", "--out", "x.txt", "--assets", "/no/such/assets"},
         "--assets: there is no folder '/no/such/assets'"},
    };
    for (const Case& c : cases) {
        auto run = Run(c.Args);
        EXPECT_EQ(run.ExitCode, 2) << c.Message;
        EXPECT_THAT(run.Err, HasSubstr(c.Message));
    }
}

} // namespace
