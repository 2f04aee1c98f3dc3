/*
 * Feeds the axes and buttons of a connected gamepad to a bus and checks the pedals, steering and
 * handbrake it reads from them. No key is pressed, so the values come from the pad alone.
 */
#include "platform/vehicle/VehicleBody.hpp"

#include "platform/input/Input.hpp"
#include "platform/input/InputState.hpp"
#include "platform/physics/BoxCollider.hpp"
#include "platform/physics/Rigidbody.hpp"

#include "platform/physics/PhysicsFixture.hpp"

#include <gtest/gtest.h>

namespace {

using Engine::GamepadAxis;
using Engine::GamepadButton;

/// A city bus (the default tuning) driven by a gamepad.
class VehicleBodyGamepadTest : public PhysicsTest::PhysicsFixture {
protected:
    VehicleBodyGamepadTest() {
        Engine::Input::SetState(&input);
        input.SetGamepadConnected(true);
        auto& object = Make("Bus");
        // The body is added before the VehicleBody, which refuses an object that has no Rigidbody.
        AddBody(object, 12000.0f);
        AddBox(object, {2.55f, 12.0f});
        bus = &object.AddComponent<Engine::VehicleBody>();
    }

    Engine::InputState input;
    Engine::VehicleBody* bus = nullptr;
};

TEST_F(VehicleBodyGamepadTest, TheTriggersAreThePedalsAndTheLeftStickSteers) {
    input.SetGamepadAxis(GamepadAxis::RightTrigger, 1.0f);
    input.SetGamepadAxis(GamepadAxis::LeftX, 0.5f);
    Step(60);
    EXPECT_GT(bus->ForwardSpeed(), 1.0f);
    EXPECT_FLOAT_EQ(bus->Throttle(), 1.0f);
    EXPECT_FLOAT_EQ(bus->SteerInput(), 0.5f);
    EXPECT_GT(bus->SteerAngle(), 0.0f);

    input.SetGamepadAxis(GamepadAxis::RightTrigger, 0.0f);
    // The bus is still rolling forward, so the left trigger brakes instead of reversing, and its
    // 0.6 arrives unchanged as the brake value.
    input.SetGamepadAxis(GamepadAxis::LeftTrigger, 0.6f);
    input.GamepadButtonDown(GamepadButton::East);
    // Input is read in the fixed steps (0.02 s): a few frames hold at least one.
    Step(3);
    EXPECT_FLOAT_EQ(bus->Brake(), 0.6f);
    EXPECT_TRUE(bus->Handbrake());
    EXPECT_TRUE(bus->IsBraking());
}

} // namespace
