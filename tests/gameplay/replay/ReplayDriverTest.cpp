#include "gameplay/replay/ReplayDriver.hpp"
#include "harness/WorldFixture.hpp"
#include "platform/engine/SceneManager.hpp"
#include "platform/input/InputState.hpp"

#include <gmock/gmock.h>

namespace {

using ::testing::ElementsAre;

/// A world whose scene 2 is up, and what its fixed steps drive with: whether W is held as each
/// step begins.
class ReplayDriverTest : public Testing::WorldFixture {
protected:
    ReplayDriverTest() {
        world.Scenes().SetBuildList({"Start", "Menu", "Level"});
        world.Scenes().SetSceneBuilder([](Engine::World&, Engine::Scene&) {});
        world.Scenes().LoadScene(2);
        world.Scenes().CompletePending();
        // Added before the driver's: it sees what the step is about to drive with.
        world.AddFrameHook(Engine::FramePhase::FixedStep,
                           [this] { throttleBySteps.push_back(input.IsKeyHeld(Engine::Key::W)); });
    }
    static Data::Replay Throttle(int from, int to) {
        Data::Replay replay;
        replay.Scene = 2;
        replay.Changes = {{0.0, from, "W", true}, {0.0, to, "W", false}};
        replay.QuitAt = 10.0;
        return replay;
    }

    Engine::InputState input;
    std::vector<bool> throttleBySteps;
    int ended = 0;
};

TEST_F(ReplayDriverTest, EachChangeDrivesFromItsOwnStepWhateverTheFrames) {
    Gameplay::ReplayDriver driver(world, input, Throttle(1, 3), [this] { ++ended; });
    // Frames of 1/60 s and of 1/20 s (three steps at once, as a slow window has them).
    Step(2);
    clock.Advance(3 * 0.02);
    world.Step();
    Step(3);
    ASSERT_GE(throttleBySteps.size(), 6u);
    throttleBySteps.resize(6);
    EXPECT_THAT(throttleBySteps, ElementsAre(false, true, true, false, false, false));
    EXPECT_EQ(ended, 0);
}

TEST_F(ReplayDriverTest, ThePlayersKeysDoNotDriveAndEscapeEndsTheReplay) {
    Gameplay::ReplayDriver driver(world, input, Throttle(0, 100), [this] { ++ended; });
    Step();
    input.KeyDown(Engine::Key::D);
    input.KeyUp(Engine::Key::W);
    Step();
    EXPECT_FALSE(input.IsKeyHeld(Engine::Key::D));
    EXPECT_TRUE(input.IsKeyHeld(Engine::Key::W));
    input.KeyDown(Engine::Key::Escape);
    Step();
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(input.IsKeyHeld(Engine::Key::W));
    Step(3);
    EXPECT_EQ(ended, 1);
}

} // namespace
