// The game installed into a prefix with `cmake --install`, as a player or a package gets it: it
// finds its assets from its own place, wherever the prefix is.
#include "harness/RunProgram.hpp"
#include "harness/TempDir.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#if defined(BUSBAY_BUILD_DIR) && defined(BUSBAY_CMAKE)

namespace {

namespace fs = std::filesystem;

class InstalledCopyTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Nothing but the program's own place may lead it to its assets.
        unsetenv("BUSBAY_ASSETS");
        unsetenv("BUSBAY_GENERATED");
        scratch.Write("park.txt", Read(fs::path(BUSBAY_SOURCE_ASSETS).parent_path() / "examples/park-s1-01.txt"));
    }

    /// Installs the build into `prefix` below the scratch folder. Every file of the game is in
    /// CMake's default component; naming it keeps the player's own list of installed files
    /// (install_manifest.txt in the build folder) from being written over by the tests'.
    fs::path Install(const std::string& prefix) {
        fs::path at = scratch.Path() / prefix;
        std::string command = std::string("'") + BUSBAY_CMAKE + "' --install '" + BUSBAY_BUILD_DIR +
                              "' --component Unspecified --prefix '" + at.string() + "' >'" +
                              (scratch.Path() / "install.txt").string() + "' 2>&1";
        EXPECT_EQ(std::system(command.c_str()), 0) << Read(scratch.Path() / "install.txt");
        return at;
    }

    /// Runs the installed program from the scratch folder, with its own data folder.
    Testing::ProgramResult Run(const fs::path& prefix, std::vector<std::string> args) {
        args.insert(args.end(), {"--data-dir", (scratch.Path() / "data").string()});
        return Testing::RunProgramFile((prefix / "bin" / "busbay").string(), args, scratch.Path(),
                                       Testing::HANG_GUARD_SECONDS, scratch.Path());
    }

    static std::string Read(const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    Testing::TempDir scratch;
};

TEST_F(InstalledCopyTest, PlaysALevelFromItsPrefixWithNoAssetsFlag) {
    fs::path prefix = Install("usr");
    ASSERT_TRUE(fs::is_regular_file(prefix / "share/busbay/sounds/menu-1.ogg"));
    EXPECT_FALSE(fs::exists(prefix / "share/busbay/sounds/menu-1.wav")) << "the music ships as Ogg only";

    Testing::ProgramResult run = Run(prefix, {"--headless", "--level", "s1-01", "--script", "park.txt"});
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_NE(run.LastLine().find(R"("level":"s1-01","result":"won","stars":3)"), std::string::npos)
        << run.LastLine();
}

TEST_F(InstalledCopyTest, AMovedPrefixStillFindsItsAssets) {
    fs::path before = Install("opt/busbay");
    fs::path after = scratch.Path() / "elsewhere";
    fs::rename(before, after);

    Testing::ProgramResult run = Run(after, {"--headless", "--level", "s1-01", "--seconds", "2"});
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_NE(run.LastLine().find(R"("level":"s1-01")"), std::string::npos) << run.LastLine();
}

TEST_F(InstalledCopyTest, WithItsAssetsGoneSaysWhereItLookedAndExits1) {
    fs::path prefix = Install("usr");
    fs::rename(prefix / "share/busbay", scratch.Path() / "kept-assets");

    Testing::ProgramResult run = Run(prefix, {"--headless", "--seconds", "1"});
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_NE(run.Err.find("can't find the game's assets: " + (prefix / "share/busbay").string() + " is not there"),
              std::string::npos)
        << run.Err;
    EXPECT_EQ(run.Out, "") << "no run, no summary";

    // --assets still says where they are.
    run = Run(prefix, {"--headless", "--seconds", "1", "--assets", (scratch.Path() / "kept-assets").string()});
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
}

} // namespace

#endif // BUSBAY_BUILD_DIR && BUSBAY_CMAKE
