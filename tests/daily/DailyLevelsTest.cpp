// The menu's daily lot is made over the game's frames, a slice of work each, and is the very lot
// `busbay daily` writes for its date.
#include "daily/DailyLevels.hpp"
#include "daily/DailyLot.hpp"
#include "platform/assets/AssetDatabase.hpp"
#include "platform/audio/AudioClip.hpp"
#include "platform/engine/Clock.hpp"
#include "platform/engine/Log.hpp"
#include "platform/engine/World.hpp"
#include "progress/LevelData.hpp"

#include <gtest/gtest.h>

namespace {

TEST(DailyLevelsTest, ALotMadeOverFramesIsTheOneTheDailyCommandWrites) {
    Engine::LogCapture log;
    Engine::VirtualClock clock;
    Engine::World world(clock);
    Engine::AssetDatabase assets(BUSBAY_SOURCE_ASSETS);
    Engine::AssetDatabase::SetCurrent(&assets);
    Engine::AudioClip::SetGeneratedFolder(BUSBAY_GENERATED_ASSETS);
    const Daily::DailyDate date = *Daily::DailyDate::Parse("2026-12-27");
    // What `busbay daily --date 2026-12-27` writes.
    const Daily::DailyLot atOnce = Daily::MakeDailyLot(date, assets);

    // However finely the work is cut, the lot is the same, byte for byte.
    for (int frames : {1, 7}) {
        SCOPED_TRACE(frames);
        Daily::DailyLotMaker maker(date, assets);
        int slices = 1;
        while (!maker.Work(frames)) {
            ++slices;
        }
        EXPECT_GT(slices, 100);
        const Daily::DailyLot sliced = maker.TakeLot();
        EXPECT_EQ(sliced.SceneText, atOnce.SceneText);
        EXPECT_EQ(sliced.CatalogueText, atOnce.CatalogueText);
    }

    // The menu's way: the frames go on while it is made, then the lot is a level of the game.
    Daily::DailyLevels dailies(assets, world.Scenes());
    Engine::Task<Core::IPlayableLevel*> making = dailies.MakeLevel(atOnce.LevelId());
    int frames = 0;
    for (; !making.IsDone() && frames < 600; ++frames) {
        clock.Advance(1.0 / 60.0);
        world.Step();
    }
    ASSERT_TRUE(making.IsDone());
    EXPECT_GT(frames, 3) << "made a slice a frame, not in one go";
    Core::IPlayableLevel* level = making.Result();
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->Record()->SaveId(), "daily-2026-12-27");
    EXPECT_TRUE(dailies.IsMade(atOnce.LevelId()));
    EXPECT_EQ(Daily::AssetText(assets.Json(atOnce.SceneFile())), atOnce.SceneText);
    EXPECT_EQ(Daily::AssetText(assets.Json(atOnce.CatalogueFile())), atOnce.CatalogueText);
    EXPECT_EQ(Engine::World::TryCurrent(), &world) << "the proof's world is current only inside its slices";

    // Asked again, it is there at once.
    Engine::Task<Core::IPlayableLevel*> again = dailies.MakeLevel(atOnce.LevelId());
    ASSERT_TRUE(again.IsDone());
    EXPECT_EQ(again.Result(), level);
}

} // namespace
