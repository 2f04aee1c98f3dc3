/*
 * Checks how ghost trails are kept as files, one for each pair of level and bus, in a "ghosts"
 * folder. Saving and loading go through a store on a temp folder, and the tests then inspect file
 * names, permissions and contents. Load takes the current time as an argument, which fixes the
 * stamp given to a damaged file when it is renamed.
 */
#include "progress/ghosts/GhostStore.hpp"

#include "harness/TempDir.hpp"

#include <gmock/gmock.h>

#include <sys/stat.h>

namespace {

using Data::Ghosts::GhostStore;
using Data::Ghosts::GhostTrail;

GhostTrail ShortTrail(float time) {
    GhostTrail trail;
    // Each pose lists X, Z, yaw and hinge, in that order.
    trail.Poses = {{1.0f, 2.0f, 0.5f, 0.0f}, {1.5f, 2.5f, 0.6f, 0.1f}};
    trail.Time = time;
    return trail;
}

std::chrono::system_clock::time_point NewYear() {
    // 2026-01-01T00:00:00Z, the headless clock's start.
    return std::chrono::system_clock::time_point(std::chrono::seconds(1767225600));
}

TEST(GhostStoreTest, AGhostIsWrittenForItsLevelAndBusOnlyForThePlayer) {
    Testing::TempDir dir;
    GhostStore store(dir.Path());
    ASSERT_TRUE(store.Save("daily-2026-12-25", 2, ShortTrail(12.0f)));
    const auto file = dir.Path() / "ghosts" / "daily-2026-12-25.bus2.ghost";
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(file.parent_path().c_str(), &st), 0);
    // The folder needs the execute bit for its owner to open files inside, hence 0700 against 0600
    // for the file.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    auto back = store.Load("daily-2026-12-25", 2, NewYear());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Time, 12.0f);
    // The same level with another bus is a different file, so nothing is found.
    EXPECT_FALSE(store.Load("daily-2026-12-25", 1, NewYear()));
}

TEST(GhostStoreTest, ADamagedGhostIsRenamedAsideAndCountsAsNone) {
    Testing::TempDir dir;
    GhostStore store(dir.Path());
    dir.Write("ghosts/s1-02.bus0.ghost", "BBGHOST\ngarbage");
    EXPECT_FALSE(store.Load("s1-02", 0, NewYear()));
    EXPECT_EQ(dir.Read("ghosts/s1-02.bus0.ghost.bad-20260101T000000Z"), "BBGHOST\ngarbage");
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "ghosts/s1-02.bus0.ghost"));
    // A second one at the same moment never replaces the first copy.
    dir.Write("ghosts/s1-02.bus0.ghost", std::string(GhostTrail::MAX_FILE_BYTES + 1, 'x'));
    // One byte over MAX_FILE_BYTES is refused as damaged too, and since the stamped name is taken,
    // the copy gets "-1".
    EXPECT_FALSE(store.Load("s1-02", 0, NewYear()));
    EXPECT_TRUE(std::filesystem::exists(dir.Path() / "ghosts/s1-02.bus0.ghost.bad-20260101T000000Z-1"));
    // The copies kept aside are listed by nobody and survive a reset.
    EXPECT_TRUE(store.List().empty());
    EXPECT_EQ(store.RemoveAll(), 0);
    EXPECT_TRUE(std::filesystem::exists(dir.Path() / "ghosts/s1-02.bus0.ghost.bad-20260101T000000Z"));
}

TEST(GhostStoreTest, AnIdThatCannotNameAFileKeepsNoGhost) {
    // An empty name means no ghost can be kept. Separators and leading dots are refused, so an id
    // like "../s1-01" cannot reach outside the folder.
    for (const char* id : {"", "../s1-01", "a/b", ".hidden", "s1 01"}) {
        EXPECT_EQ(GhostStore::FileName(id, 0), "") << id;
    }
    EXPECT_EQ(GhostStore::FileName("s1-01", 0), "s1-01.bus0.ghost");
}

} // namespace
