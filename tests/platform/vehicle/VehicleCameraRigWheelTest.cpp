/*
 * Checks how far mouse wheel notches move the vehicle camera, as distance to the focus in the
 * orbit view and as height in the free view. The fixture installs its own input state and a bus
 * for the rig to follow. A test makes a rig, steps once to settle it for a baseline, then turns
 * the wheel for one frame at a time and compares with ZoomSpeed.
 */
#include "platform/vehicle/VehicleCameraRig.hpp"

#include "harness/WorldFixture.hpp"
#include "platform/engine/Time.hpp"
#include "platform/engine/Transform.hpp"
#include "platform/input/Input.hpp"
#include "platform/input/InputState.hpp"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

namespace {

using Engine::CameraMode;
using Engine::VehicleCameraRig;

class VehicleCameraRigWheelTest : public Testing::WorldFixture {
protected:
    VehicleCameraRigWheelTest() {
        Engine::Input::SetState(&input);
        bus = &world.CreateGameObject("Bus").GetTransform();
    }

    VehicleCameraRig& MakeRig(CameraMode mode) {
        auto& rig = world.CreateGameObject("Camera").AddComponent<VehicleCameraRig>();
        rig.SetMode(mode);
        rig.SetTarget(bus);
        return rig;
    }
    /// One frame with the wheel turned by `notches`.
    void Wheel(float notches) {
        input.BeginFrame();
        input.AddMouseWheel(notches);
        Step();
    }

    Engine::InputState input;
    Engine::Transform* bus = nullptr;
};

TEST_F(VehicleCameraRigWheelTest, ANotchZoomsAsFarAsATenthOfASecondOfTheZoomAxis) {
    auto& orbit = MakeRig(CameraMode::MouseOrbit);
    Step();
    float distance = glm::length(orbit.GetTransform().Position() - orbit.Focus());
    Wheel(1.0f);
    float closer = glm::length(orbit.GetTransform().Position() - orbit.Focus());
    EXPECT_NEAR(distance - closer, orbit.Tuning().MouseOrbit.ZoomSpeed * 0.1f, 1e-3f);
    // Measured from `closer`, so two notches back are worth 0.2 and leave the camera one notch
    // further out than it began.
    Wheel(-2.0f);
    float further = glm::length(orbit.GetTransform().Position() - orbit.Focus());
    EXPECT_NEAR(further - closer, orbit.Tuning().MouseOrbit.ZoomSpeed * 0.2f, 1e-3f);
}

TEST_F(VehicleCameraRigWheelTest, TheWheelZoomsTheFreeViewButNotWhileTimeStandsStill) {
    auto& free = MakeRig(CameraMode::Free);
    Step();
    float height = free.GetTransform().Position().y;
    Engine::Time::SetTimeScale(0.0f);
    Wheel(1.0f);
    EXPECT_FLOAT_EQ(free.GetTransform().Position().y, height);
    // `height` still dates from before the pause, so a notch held back and applied late would add
    // up to 0.2 here and fail.
    Engine::Time::SetTimeScale(1.0f);
    Wheel(1.0f);
    EXPECT_NEAR(height - free.GetTransform().Position().y, free.Tuning().FreePan.ZoomSpeed * 0.1f, 1e-3f);
}

} // namespace
