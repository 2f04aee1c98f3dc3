#include "harness/RunProgram.hpp"
#include "harness/TempDir.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/stat.h>

namespace {

class ProgramTest : public ::testing::Test {
protected:
    Testing::ProgramResult Run(std::vector<std::string> args) {
        args.insert(args.begin(), {"--assets", BUSBAY_SOURCE_ASSETS});
        return Testing::RunBusbay(args, scratch.Path());
    }
    std::string Script(const std::string& text) {
        scratch.Write("run.txt", text);
        return (scratch.Path() / "run.txt").string();
    }
    std::string DataDir() const { return (scratch.Path() / "data").string(); }

    Testing::TempDir scratch;
};

TEST_F(ProgramTest, HeadlessRunBootsThroughStartUpIntoTheMenuAndPrintsItsSummary) {
    auto r = Run({"--headless", "--data-dir", DataDir(), "--seconds", "2"});
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    auto summary = nlohmann::json::parse(r.LastLine());
    EXPECT_EQ(summary["scene"], 1);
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
    EXPECT_EQ(summary["frames"], 60);
}

TEST_F(ProgramTest, SameScriptGivesTheSameSummary) {
    std::string script = Script("+0.25 down W\n+1 up W\nfocus lost\n+0.1 focus gained\n+0.4 quit\n");
    auto first = Run({"--headless", "--data-dir", DataDir(), "--script", script});
    auto second = Run({"--headless", "--data-dir", DataDir(), "--script", script});
    ASSERT_EQ(first.ExitCode, 0) << first.Err;
    EXPECT_EQ(first.LastLine(), second.LastLine());
}

struct BadRun {
    const char* Name;
    std::vector<std::string> Args;
    const char* Message;
};

class BadCommandLineTest : public ProgramTest, public ::testing::WithParamInterface<BadRun> {};

TEST_P(BadCommandLineTest, ExitsWithCode2AndSaysWhy) {
    auto args = GetParam().Args;
    auto r = Run(args);
    EXPECT_EQ(r.ExitCode, 2);
    EXPECT_NE(r.Err.find(GetParam().Message), std::string::npos) << r.Err;
    EXPECT_TRUE(r.Out.empty()) << r.Out;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadCommandLineTest,
    ::testing::Values(BadRun{"UnknownFlag", {"--headless", "--fly"}, "--fly"},
                      BadRun{"NegativeSeconds", {"--headless", "--seconds", "-3"}, "--seconds"},
                      BadRun{"SecondsNotANumber", {"--headless", "--seconds", "soon"}, "--seconds"},
                      BadRun{
                          "MissingScript", {"--headless", "--script", "/nonexistent/run.txt"}, "--script"}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(ProgramTest, MalformedScriptFailsBeforeTheRunWithItsLine) {
    auto r =
        Run({"--headless", "--data-dir", DataDir(), "--script", Script("# fine\n+1 tap Escape\n+1 jump\n")});
    EXPECT_EQ(r.ExitCode, 2);
    EXPECT_NE(r.Err.find("script:3: "), std::string::npos) << r.Err;
    EXPECT_FALSE(std::filesystem::exists(scratch.Path() / "data")) << "nothing ran";
}

TEST_F(ProgramTest, VersionAndHelpExitZero) {
    auto version = Run({"--version"});
    EXPECT_EQ(version.ExitCode, 0);
    EXPECT_NE(version.Out.find("busbay "), std::string::npos);
    auto help = Run({"--help"});
    EXPECT_EQ(help.ExitCode, 0);
    EXPECT_NE(help.Out.find("--headless"), std::string::npos);
}

TEST_F(ProgramTest, BrokenAssetStopsStartUpWithTheFileAndPlace) {
    Testing::TempDir assets;
    std::filesystem::copy(BUSBAY_SOURCE_ASSETS, assets.Path(), std::filesystem::copy_options::recursive);
    assets.Write("templates/Services.json",
                 R"({"object":{"name":"Services","components":[{"type":"Nope"}]}})");
    auto r = Testing::RunBusbay({"--assets", assets.Path().string(), "--headless", "--data-dir", DataDir()},
                                scratch.Path());
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_NE(r.Err.find("templates/Services.json:/object/components/0/type"), std::string::npos) << r.Err;
}

} // namespace
