/*
 * Checks permission bits on disk: those of the data folder, and those of the files a run writes
 * into it. Each test first makes a folder with a known mode in its scratch directory, then lets
 * App::MakeDataDir or a whole headless run work on it, and reads the modes back with ModeOf.
 */
#include "app/GameSession.hpp"
#include "harness/RunProgram.hpp"
#include "harness/TempDir.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

mode_t ModeOf(const fs::path& path) {
    struct stat st {};
    // A failed stat doesn't stop the test: st stays zeroed, so the mode returned is 0.
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    // Keeps the sticky, setuid and setgid bits along with the permissions, and drops the file
    // type.
    return st.st_mode & 07777;
}

/// Sets the process's umask while it lives.
class Umask {
public:
    explicit Umask(mode_t mask)
        : _old(::umask(mask)) {}
    ~Umask() { ::umask(_old); }
    Umask(const Umask&) = delete;
    Umask& operator=(const Umask&) = delete;

private:
    mode_t _old;
};

class DataFolderTest : public ::testing::Test {
protected:
    /// A folder that is already there, with `mode`.
    fs::path Existing(const char* name, mode_t mode) {
        fs::path dir = scratch.Path() / name;
        // The umask trims the mode a new folder gets, so chmod sets the exact one afterwards.
        fs::create_directory(dir);
        ::chmod(dir.c_str(), mode);
        return dir;
    }

    Testing::TempDir scratch;
};

TEST_F(DataFolderTest, AnExistingFolderKeepsItsMode) {
    for (mode_t mode : {mode_t{0755}, mode_t{01777}, mode_t{0750}}) {
        const fs::path dir = Existing(("mode-" + std::to_string(mode)).c_str(), mode);
        ASSERT_TRUE(App::MakeDataDir(dir));
        EXPECT_EQ(ModeOf(dir), mode);
    }
}

TEST_F(DataFolderTest, FoldersTheGameMakesAre0700WhateverTheUmask) {
    const fs::path parent = Existing("shared", 01777);
    const fs::path dir = parent / "home" / "busbay";
    {
        // Under this mask a plain mkdir with 0700 gives 0500, a folder its owner can't write to,
        // so both new levels need their mode set explicitly.
        Umask strict(0277);
        ASSERT_TRUE(App::MakeDataDir(dir));
    }
    EXPECT_EQ(ModeOf(parent / "home"), 0700u);
    EXPECT_EQ(ModeOf(dir), 0700u);
    EXPECT_EQ(ModeOf(parent), 01777u) << "the folder that was there is left as it is";
}

TEST_F(DataFolderTest, APlayRunLeavesAnExistingFolderAsItIsAndWritesItsFiles0600) {
    const fs::path dir = Existing("data", 01777);
    // A won level writes the save, so both files are there.
    const std::string script = std::string(BUSBAY_SOURCE_ASSETS) + "/../examples/park-s1-01.txt";
    auto run = Testing::RunBusbay({"--headless", "--level", "s1-01", "--script", script, "--data-dir",
                                   dir.string(), "--assets", BUSBAY_SOURCE_ASSETS},
                                  scratch.Path());
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_EQ(ModeOf(dir), 01777u);
    // In a 01777 folder other users can reach the files, so their own modes must keep them
    // private.
    for (const char* file : {"busbay.log", "prefs.json"}) {
        EXPECT_EQ(ModeOf(dir / file), 0600u) << file;
    }
}

} // namespace
