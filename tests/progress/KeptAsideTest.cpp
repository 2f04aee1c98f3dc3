// A file of the player's data that the game can't use is kept aside the one way, whichever it
// is: moved to `<file>.bad-<UTC time>` by the run's clock, never over a file already there.
#include "harness/TempDir.hpp"
#include "platform/engine/Clock.hpp"
#include "platform/engine/World.hpp"
#include "platform/prefs/AsideFile.hpp"
#include "platform/prefs/PreferenceStore.hpp"
#include "progress/ghosts/GhostStore.hpp"
#include "progress/replays/ReplayStore.hpp"

#include <functional>
#include <gmock/gmock.h>

namespace {

namespace fs = std::filesystem;

struct AsideCase {
    const char* Kind;
    /// Below the data folder.
    const char* File;
    std::string Damaged;
    /// What the game does that meets the damaged file, at the clock's time.
    std::function<void(const fs::path& dataDir, const Engine::VirtualClock& clock)> Meet;
};

TEST(KeptAsideTest, ADamagedFileIsMovedAsideUnderOneNamingAndNeverOverAnother) {
    const AsideCase cases[] = {
        {"preferences", "prefs.json", "{\"StoredData\":\"abc\",\"music_vol",
         [](const fs::path& dir, const Engine::VirtualClock& clock) {
             Engine::PreferenceStore store(dir / "prefs.json", &clock);
             EXPECT_FALSE(store.ReadOnly());
             store.SetString("k", "v");
         }},
        {"ghost", "ghosts/s1-02.bus0.ghost", std::string("BBGHOST\n\x00\xFF garbage", 18),
         [](const fs::path& dir, const Engine::VirtualClock& clock) {
             EXPECT_FALSE(Data::Ghosts::GhostStore(dir).Load("s1-02", 0, clock.UtcNow()));
         }},
        {"replay", "replays/s1-02.bus0.txt", "# level: s1-02\n\x01 garbage\n",
         [](const fs::path& dir, const Engine::VirtualClock&) {
             EXPECT_EQ(Data::ReplayStore(dir).Write("s1-02", 0, "a new replay\n"), "");
         }},
    };
    for (const AsideCase& c : cases) {
        SCOPED_TRACE(c.Kind);
        Testing::TempDir dir;
        Engine::VirtualClock clock(Engine::VirtualClock::DEFAULT_EPOCH_SECONDS + 90);
        // The replay store reads the run's clock from the world it is written in.
        Engine::World world(clock);
        const std::string aside = std::string(c.File) + ".bad-20260101T000130Z";
        dir.Write(c.File, c.Damaged);
        dir.Write(aside, "an older one");

        c.Meet(dir.Path(), clock);

        EXPECT_EQ(dir.Read(aside), "an older one") << "never replaced";
        ASSERT_TRUE(fs::exists(dir.Path() / (aside + "-1")));
        EXPECT_EQ(dir.Read(aside + "-1"), c.Damaged) << "byte for byte";
        EXPECT_FALSE(fs::exists(dir.Path() / (aside + "-2")));
        if (fs::exists(dir.Path() / c.File)) {
            EXPECT_NE(dir.Read(c.File), c.Damaged) << "written anew, not over the damaged one";
        }
    }
}

TEST(KeptAsideTest, AFileThatCantBeMovedIsLeftWhereItIsWithTheReason) {
    Testing::TempDir dir;
    const auto at = std::chrono::system_clock::time_point(std::chrono::seconds(1767225600));
    const Engine::AsideFile missing = Engine::MoveAside(dir.Path() / "none.json", at);
    EXPECT_FALSE(missing);
    EXPECT_TRUE(missing.File.empty());
    EXPECT_THAT(missing.Problem, ::testing::HasSubstr("none.json"));
    EXPECT_THAT(missing.Problem, ::testing::HasSubstr("No such file or directory"));
    EXPECT_TRUE(fs::is_empty(dir.Path()));
}

} // namespace
