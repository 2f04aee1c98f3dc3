/*
 * Drives an InputState as a frame loop would, feeding it mouse wheel and gamepad events with
 * BeginFrame between frames, then reads back what it reports. A frame boundary ends wheel movement
 * and button edges, while held buttons and axis values stay until something changes them.
 * Unplugging the pad and ReleaseAll both let go of its inputs, but only unplugging ends the
 * connection.
 */
#include "platform/input/InputState.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

namespace {

using Engine::GamepadAxis;
using Engine::GamepadButton;
using Engine::InputState;

TEST(InputStateGamepadTest, WheelTurnsAddUpWithinAFrameAndStartAfreshAtTheNext) {
    InputState input;
    input.AddMouseWheel(1.0f);
    input.AddMouseWheel(0.5f);
    // NaN must be dropped, since adding it would turn the whole sum into NaN.
    input.AddMouseWheel(std::nanf(""));
    EXPECT_FLOAT_EQ(input.MouseWheelDelta(), 1.5f);
    input.BeginFrame();
    EXPECT_FLOAT_EQ(input.MouseWheelDelta(), 0.0f);
}

// One axis write and the value expected back, which differs when the input is out of range.
struct AxisCase {
    GamepadAxis Axis;
    float Set;
    float Reads;
};

class GamepadAxisTest : public ::testing::TestWithParam<AxisCase> {};

TEST_P(GamepadAxisTest, AxesAreHeldToTheirRangeAndSurviveTheFrame) {
    InputState input;
    input.SetGamepadConnected(true);
    input.SetGamepadAxis(GetParam().Axis, GetParam().Set);
    input.BeginFrame();
    EXPECT_FLOAT_EQ(input.GamepadAxisValue(GetParam().Axis), GetParam().Reads);
}

// Sticks are held to -1 to 1, so -3 reads as -1, and triggers to 0 to 1, so -0.4 reads as 0. NaN
// reads as 0, the rest position.
INSTANTIATE_TEST_SUITE_P(Cases, GamepadAxisTest,
                         ::testing::Values(AxisCase{GamepadAxis::LeftX, -0.5f, -0.5f},
                                           AxisCase{GamepadAxis::LeftX, -3.0f, -1.0f},
                                           AxisCase{GamepadAxis::RightY, 2.0f, 1.0f},
                                           AxisCase{GamepadAxis::RightTrigger, -0.4f, 0.0f},
                                           AxisCase{GamepadAxis::LeftTrigger, 0.75f, 0.75f},
                                           AxisCase{GamepadAxis::LeftY, std::nanf(""), 0.0f}));

TEST(InputStateGamepadTest, ButtonsHaveEdgesAndUnpluggingLetsGoOfThePad) {
    InputState input;
    input.SetGamepadConnected(true);
    input.GamepadButtonDown(GamepadButton::South);
    // Downs are not counted: after two of them, the single unplugging below still lets go of the
    // button.
    input.GamepadButtonDown(GamepadButton::South);
    input.SetGamepadAxis(GamepadAxis::RightTrigger, 1.0f);
    EXPECT_TRUE(input.IsGamepadButtonPressed(GamepadButton::South));
    input.BeginFrame();
    EXPECT_TRUE(input.IsGamepadButtonHeld(GamepadButton::South));
    EXPECT_FALSE(input.IsGamepadButtonPressed(GamepadButton::South));

    input.SetGamepadConnected(false);
    EXPECT_FALSE(input.IsGamepadConnected());
    EXPECT_FALSE(input.IsGamepadButtonHeld(GamepadButton::South));
    // Unplugging leaves a release edge in the same frame, so code that waits for the release still
    // sees it.
    EXPECT_TRUE(input.IsGamepadButtonReleased(GamepadButton::South));
    EXPECT_FLOAT_EQ(input.GamepadAxisValue(GamepadAxis::RightTrigger), 0.0f);
    // Values outside the enums are refused even while no pad is connected.
    EXPECT_THROW(input.GamepadButtonDown(static_cast<GamepadButton>(99)), std::invalid_argument);
    EXPECT_THROW(input.SetGamepadAxis(static_cast<GamepadAxis>(99), 0.0f), std::invalid_argument);
}

TEST(InputStateGamepadTest, ReleaseAllLetsGoOfThePadToo) {
    InputState input;
    input.SetGamepadConnected(true);
    input.GamepadButtonDown(GamepadButton::Start);
    input.SetGamepadAxis(GamepadAxis::LeftX, 1.0f);
    // Ends the press edge, so the button is merely held when ReleaseAll comes.
    input.BeginFrame();
    input.ReleaseAll();
    EXPECT_TRUE(input.IsGamepadButtonReleased(GamepadButton::Start));
    EXPECT_FLOAT_EQ(input.GamepadAxisValue(GamepadAxis::LeftX), 0.0f);
    EXPECT_TRUE(input.IsGamepadConnected()) << "the pad is still plugged in";
}

} // namespace
