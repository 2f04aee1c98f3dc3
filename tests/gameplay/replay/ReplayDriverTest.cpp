#include "gameplay/replay/ReplayDriver.hpp"
#include "harness/WorldFixture.hpp"
#include "platform/engine/SceneManager.hpp"
#include "platform/input/InputState.hpp"
#include "platform/vehicle/MobileDriveInput.hpp"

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
    // Nor do the arrows, a pad or the touch controls.
    Engine::MobileDriveInput touch;
    Engine::MobileDriveInput::VehicleSlot = &touch;
    input.KeyDown(Engine::Key::Down);
    input.SetGamepadAxis(Engine::GamepadAxis::LeftTrigger, 1.0f);
    input.SetGamepadAxis(Engine::GamepadAxis::LeftX, -0.5f);
    input.GamepadButtonDown(Engine::GamepadButton::East);
    touch.Backward = 1.0f;
    touch.Steer = 1.0f;
    Step();
    Engine::MobileDriveInput::VehicleSlot = nullptr;
    EXPECT_FALSE(input.IsKeyHeld(Engine::Key::Down));
    EXPECT_EQ(input.GamepadAxisValue(Engine::GamepadAxis::LeftTrigger), 0.0f);
    EXPECT_EQ(input.GamepadAxisValue(Engine::GamepadAxis::LeftX), 0.0f);
    EXPECT_FALSE(input.IsGamepadButtonHeld(Engine::GamepadButton::East));
    EXPECT_EQ(touch.Backward, 0.0f);
    EXPECT_EQ(touch.Steer, 0.0f);
    input.KeyDown(Engine::Key::Escape);
    Step();
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(input.IsKeyHeld(Engine::Key::W));
    Step(3);
    EXPECT_EQ(ended, 1);
}

TEST_F(ReplayDriverTest, ASceneLoadedAgainStartsTheReplayOverFromItsFirstStep) {
    Data::Replay replay = Throttle(1, 100);
    // Any level scene: the one the menu's Watch starts next.
    replay.Scene = -1;
    Gameplay::ReplayDriver driver(world, input, replay, [this] { ++ended; });
    Step(6);
    ASSERT_TRUE(input.IsKeyHeld(Engine::Key::W));
    // The level restarted: the replay's keys are let go, and it drives again from its start.
    world.Scenes().LoadScene(2);
    world.Scenes().CompletePending();
    EXPECT_FALSE(input.IsKeyHeld(Engine::Key::W));
    throttleBySteps.clear();
    Step(6);
    ASSERT_GE(throttleBySteps.size(), 4u);
    throttleBySteps.resize(4);
    EXPECT_THAT(throttleBySteps, ElementsAre(false, true, true, true));
    EXPECT_EQ(ended, 0);
}

TEST_F(ReplayDriverTest, LeavingForTheMenuEndsTheReplaySoTheNextLevelIsThePlayersOwn) {
    Data::Replay replay = Throttle(1, 100);
    replay.Scene = -1;
    Gameplay::ReplayDriver driver(world, input, replay, [this] { ++ended; });
    Step(6);
    ASSERT_TRUE(input.IsKeyHeld(Engine::Key::W));
    world.Scenes().LoadScene(1);
    world.Scenes().CompletePending();
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(input.IsKeyHeld(Engine::Key::W));
    // Played again from the menu, the level is driven by nobody but the player.
    world.Scenes().LoadScene(2);
    world.Scenes().CompletePending();
    input.KeyDown(Engine::Key::D);
    Step(6);
    EXPECT_TRUE(input.IsKeyHeld(Engine::Key::D));
    EXPECT_FALSE(input.IsKeyHeld(Engine::Key::W));
    EXPECT_EQ(ended, 1);
}

} // namespace
