/*
 * Steps a camera rig with a plain transform as its target and checks where each mode puts the view
 * and what it looks at. MakeRig creates the rig, aims it at `bus` and logs its mode changes; a
 * test then moves the bus, or feeds mouse or touch input, steps the world and reads the rig back.
 * Many tests step once before changing anything, so that the rig has had a frame with its target
 * at rest. Expected positions come from the rig's own tuning, so they follow its default values.
 */
#include "platform/vehicle/VehicleCameraRig.hpp"

#include "harness/WorldFixture.hpp"
#include "platform/assets/AssetError.hpp"
#include "platform/assets/ObjectBuilder.hpp"
#include "platform/engine/Transform.hpp"
#include "platform/input/Input.hpp"
#include "platform/input/InputState.hpp"
#include "platform/vehicle/MobileDriveInput.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>
#include <string>
#include <vector>

namespace {

using Engine::CameraMode;
using Engine::MobileDriveInput;
using Engine::VehicleCameraRig;

// Compares by distance, so the tolerance covers the three axes together.
void ExpectNear(glm::vec3 actual, glm::vec3 expected, float tolerance = 1e-3f) {
    EXPECT_LT(glm::length(actual - expected), tolerance)
        << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") vs (" << expected.x << ", "
        << expected.y << ", " << expected.z << ")";
}

class VehicleCameraRigTest : public Testing::WorldFixture {
protected:
    VehicleCameraRigTest() {
        Engine::Input::SetState(&input);
        bus = &world.CreateGameObject("Bus").GetTransform();
    }
    ~VehicleCameraRigTest() override {
        // Both values are static and outlive the test. `touch` goes with this fixture, so the slot
        // must not keep its address, and a request left set would still stand when the next test
        // starts.
        MobileDriveInput::CameraSlot = nullptr;
        VehicleCameraRig::CameraChangeRequested = false;
    }

    VehicleCameraRig& MakeRig(CameraMode mode) {
        auto& rig = world.CreateGameObject("Camera").AddComponent<VehicleCameraRig>();
        rig.SetMode(mode);
        rig.SetTarget(bus);
        // Added after SetMode, so that choosing the starting mode can't end up in the log.
        rig.ModeChanged.Add([this](CameraMode m) { announced.push_back(m); });
        return rig;
    }

    /// Frames of `seconds` each, from the fixture's clock.
    void StepAt(double seconds, int frames) {
        for (int i = 0; i < frames; ++i) {
            // The clock moves first, so that the step which follows sees `seconds` as its frame
            // time.
            clock.Advance(seconds);
            world.Step();
        }
    }

    Engine::InputState input;
    MobileDriveInput touch;
    Engine::Transform* bus = nullptr;
    std::vector<CameraMode> announced;
};

// Runs for the modes that keep looking at their target; Free is left out because it lets the
// target go.
class FollowingModeTest : public VehicleCameraRigTest, public ::testing::WithParamInterface<CameraMode> {};

TEST_P(FollowingModeTest, ViewArrivesOnAMovedTargetAndLooksAtIt) {
    auto& rig = MakeRig(GetParam());
    Step();
    bus->SetPosition({10.0f, 0.0f, 20.0f});
    bus->SetEulerAngles({0.0f, 90.0f, 0.0f});
    // Long enough for the smoothed mode to arrive, since only the end state is checked.
    Step(600);

    Engine::Transform& camera = rig.GetTransform();
    ExpectNear(rig.Focus(), bus->Position());
    ExpectNear(camera.Forward(), glm::normalize(bus->Position() - camera.Position()));
    EXPECT_GT(rig.ViewHeight(), 0.0f);
    // In these two modes the camera's place follows from the target's heading: the tuned distance
    // behind it and the tuned height above. The other two are checked for their aim alone.
    if (GetParam() == CameraMode::AttachTo || GetParam() == CameraMode::SmoothFollow) {
        const auto& t = GetParam() == CameraMode::AttachTo ? rig.Tuning().AttachTo.Height
                                                           : rig.Tuning().SmoothFollow.Height;
        float distance = GetParam() == CameraMode::AttachTo ? rig.Tuning().AttachTo.Distance
                                                            : rig.Tuning().SmoothFollow.Distance;
        EXPECT_NEAR(rig.Heading(), 90.0f, 1e-2f);
        // Behind the bus, which now faces +x.
        ExpectNear(camera.Position(), bus->Position() + glm::vec3(-distance, t, 0.0f));
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, FollowingModeTest,
                         ::testing::Values(CameraMode::AttachTo, CameraMode::SmoothFollow,
                                           CameraMode::MouseOrbit, CameraMode::LookAt));

TEST_F(VehicleCameraRigTest, AttachedViewTurnsWithTheTargetInTheSameFrame) {
    auto& rig = MakeRig(CameraMode::AttachTo);
    Step();
    bus->SetEulerAngles({0.0f, -45.0f, 0.0f});
    // One step has to be enough, because the attached view takes the heading over without
    // smoothing.
    Step();
    EXPECT_NEAR(rig.Heading(), -45.0f, 1e-3f);
}

TEST_F(VehicleCameraRigTest, SmoothFollowClosesEveryGapWithoutOvershoot) {
    auto& rig = MakeRig(CameraMode::SmoothFollow);
    Step();
    bus->SetPosition({50.0f, 0.0f, 0.0f});
    bus->SetEulerAngles({0.0f, 120.0f, 0.0f});

    glm::vec3 forward = bus->Forward();
    // Taken from the forward vector because the loop below waits for a difference of exactly 0,
    // which the literal 120 could miss by a rounding error.
    float wanted = glm::degrees(std::atan2(forward.x, forward.z)); // 120, to float precision
    float gap = 50.0f;
    float turn = wanted;
    // Ends as soon as both gaps are closed; 600 frames is the upper limit.
    for (int frame = 0; frame < 600 && (gap > 0.0f || turn > 0.0f); ++frame) {
        Step();
        float nextGap = glm::length(bus->Position() - rig.Focus());
        float nextTurn = wanted - rig.Heading();
        ASSERT_LE(rig.Focus().x, 50.0f) << "frame " << frame;
        ASSERT_GE(nextTurn, 0.0f) << "frame " << frame;
        // Each frame has to bring the focus strictly closer until it is there, so a stall short of
        // the target fails as surely as a step back.
        ASSERT_TRUE(nextGap < gap || nextGap == 0.0f) << "frame " << frame;
        ASSERT_TRUE(nextTurn < turn || nextTurn == 0.0f) << "frame " << frame;
        gap = nextGap;
        turn = nextTurn;
    }
    // Exact on purpose: the view must arrive, not just come ever closer as a bare exponential does
    // in theory.
    EXPECT_EQ(gap, 0.0f);
    EXPECT_EQ(turn, 0.0f);
}

class SmoothingRateTest : public VehicleCameraRigTest, public ::testing::WithParamInterface<int> {};

TEST_P(SmoothingRateTest, GapShrinksByTheSameShareAtAnyFrameRate) {
    auto& rig = MakeRig(CameraMode::SmoothFollow);
    Step();
    bus->SetPosition({50.0f, 0.0f, 0.0f});
    int fps = GetParam();
    // Half a second at each rate, for example 10 frames of 0.05 s at 20 frames per second.
    StepAt(1.0 / fps, fps / 2);
    // Each frame multiplies the gap by exp(-dt / smooth time), so the product depends on the total
    // time and not on the number of frames. With a smooth time of 0.5 s, for instance, 50 m would
    // shrink to 18.4 m.
    float expected = 50.0f * std::exp(-0.5f / rig.Tuning().SmoothFollow.PositionSmoothTime);
    EXPECT_NEAR(50.0f - rig.Focus().x, expected, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(FramesPerSecond, SmoothingRateTest, ::testing::Values(20, 60, 144));

// While a touch slot is published its ReadLookInput decides alone, even with the mouse held.
// Without a slot, the mouse button decides.
struct LookCase {
    const char* Name;
    bool MouseHeld;
    bool SlotPublished;
    bool ReadLookInput;
    bool Turns;
};

class OrbitLookTest : public VehicleCameraRigTest, public ::testing::WithParamInterface<LookCase> {};

TEST_P(OrbitLookTest, OrbitTurnsOnlyWithLookInput) {
    const LookCase& c = GetParam();
    auto& rig = MakeRig(CameraMode::MouseOrbit);
    Step();
    glm::vec3 before = rig.GetTransform().Position();
    float heading = rig.Heading();

    if (c.SlotPublished) {
        touch.ReadLookInput = c.ReadLookInput;
        MobileDriveInput::CameraSlot = &touch;
    }
    if (c.MouseHeld) {
        input.MouseButtonDown(Engine::MouseButton::Left);
    }
    // The button or slot gets a step of its own before the pointer moves, so the movement counts
    // as a drag and not as part of the press.
    Step();
    input.SetMousePosition({100.0f, 40.0f});
    Step();

    if (c.Turns) {
        // The heading follows the 100 pixels moved sideways; the 40 moved vertically do not enter
        // into it.
        EXPECT_NEAR(rig.Heading() - heading, 100.0f * rig.Tuning().MouseOrbit.YawSpeed, 1e-3f);
        EXPECT_GT(glm::length(rig.GetTransform().Position() - before), 1.0f);
    } else {
        EXPECT_FLOAT_EQ(rig.Heading(), heading);
        ExpectNear(rig.GetTransform().Position(), before);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, OrbitLookTest,
                         ::testing::Values(LookCase{"NoInput", false, false, false, false},
                                           LookCase{"MouseHeld", true, false, false, true},
                                           LookCase{"TouchLook", false, true, true, true},
                                           LookCase{"TouchOnDriveButtonsWithMouseHeld", true, true, false,
                                                    false}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(VehicleCameraRigTest, OrbitZoomStopsAtItsLimits) {
    auto& rig = MakeRig(CameraMode::MouseOrbit);
    MobileDriveInput::CameraSlot = &touch;
    const auto& t = rig.Tuning().MouseOrbit;
    // A positive axis zooms in. It is held far longer than needed, so the distance has to stop at
    // the limit.
    touch.ZoomAxis = 1.0f;
    Step(600);
    EXPECT_NEAR(glm::length(rig.GetTransform().Position() - rig.Focus()), t.MinDistance, 1e-3f);
    touch.ZoomAxis = -1.0f;
    Step(600);
    EXPECT_NEAR(glm::length(rig.GetTransform().Position() - rig.Focus()), t.MaxDistance, 1e-3f);
}

TEST_F(VehicleCameraRigTest, FreeViewPansUnderTheDragAndLetsTheTargetGo) {
    auto& rig = MakeRig(CameraMode::Free);
    Step();
    input.MouseButtonDown(Engine::MouseButton::Left);
    Step();
    input.SetMousePosition({100.0f, 0.0f});
    Step();
    // Heading 0: the screen's right is +x, and the ground follows the pointer to the right.
    ExpectNear(rig.Focus(), {-100.0f * rig.Tuning().FreePan.PanSpeed, 0.0f, 0.0f});
    Engine::Transform& camera = rig.GetTransform();
    ExpectNear(camera.Position(), rig.Focus() + glm::vec3(0.0f, rig.Tuning().FreePan.Height, 0.0f));
    // When the camera looks straight down, the world's up direction can't orient the picture, so
    // the heading does: at 0 the top of the screen is +z.
    ExpectNear(camera.Forward(), {0.0f, -1.0f, 0.0f});
    ExpectNear(camera.Up(), {0.0f, 0.0f, 1.0f});

    // The bus jumps about 42 m away, so a focus still within 10 m of the origin shows that the
    // view did not follow.
    bus->SetPosition({30.0f, 0.0f, 30.0f});
    Step(10);
    EXPECT_LT(glm::length(rig.Focus()), 10.0f);
}

TEST_F(VehicleCameraRigTest, ChangeRequestMovesOnOneModeAndIsCleared) {
    auto& rig = MakeRig(CameraMode::SmoothFollow);
    Step();
    // Two taps before the rig's next step make one change.
    VehicleCameraRig::CameraChangeRequested = true;
    VehicleCameraRig::CameraChangeRequested = true;
    Step();
    EXPECT_EQ(rig.CurrentMode(), CameraMode::MouseOrbit);
    EXPECT_FALSE(VehicleCameraRig::CameraChangeRequested);
    // A step without a new request: the change already made must not be repeated.
    Step();
    EXPECT_EQ(announced, std::vector<CameraMode>{CameraMode::MouseOrbit});

    // Four more requests go round the remaining modes and wrap from Free to AttachTo, so after
    // five changes the rig is back in the mode it started with.
    for (int i = 0; i < 4; ++i) {
        VehicleCameraRig::CameraChangeRequested = true;
        Step();
    }
    EXPECT_EQ(announced,
              (std::vector<CameraMode>{CameraMode::MouseOrbit, CameraMode::LookAt, CameraMode::Free,
                                       CameraMode::AttachTo, CameraMode::SmoothFollow}));
}

TEST_F(VehicleCameraRigTest, DisabledRigLeavesARequestForWhenItIsBack) {
    auto& rig = MakeRig(CameraMode::AttachTo);
    Step();
    glm::vec3 parked = rig.GetTransform().Position();
    rig.SetEnabled(false);
    VehicleCameraRig::CameraChangeRequested = true;
    bus->SetPosition({20.0f, 0.0f, 0.0f});
    Step(3);
    // The request stays pending, neither acted on nor cleared, while the rig is disabled.
    EXPECT_TRUE(VehicleCameraRig::CameraChangeRequested);
    EXPECT_EQ(rig.CurrentMode(), CameraMode::AttachTo);
    EXPECT_TRUE(announced.empty());
    ExpectNear(rig.GetTransform().Position(), parked);

    rig.SetEnabled(true);
    // The first step after enabling acts on the waiting request and moves AttachTo on to
    // SmoothFollow.
    Step();
    EXPECT_FALSE(VehicleCameraRig::CameraChangeRequested);
    EXPECT_EQ(announced, std::vector<CameraMode>{CameraMode::SmoothFollow});
}

TEST_F(VehicleCameraRigTest, NewRigDropsARequestLeftFromBefore) {
    // Set before the rig exists. Unlike a request made while a rig is disabled, this one is
    // dropped, so the new rig keeps its mode.
    VehicleCameraRig::CameraChangeRequested = true;
    auto& rig = MakeRig(CameraMode::SmoothFollow);
    Step();
    EXPECT_EQ(rig.CurrentMode(), CameraMode::SmoothFollow);
    EXPECT_TRUE(announced.empty());
}

TEST_F(VehicleCameraRigTest, DestroyedTargetLeavesTheCameraWhereItWas) {
    auto& rig = MakeRig(CameraMode::AttachTo);
    Step();
    glm::vec3 parked = rig.GetTransform().Position();
    world.Destroy(bus->GetGameObject());
    Step(3);
    // The rig answers null once the object is gone, instead of keeping a stale pointer, and leaves
    // its own transform alone.
    EXPECT_EQ(rig.Target(), nullptr);
    ExpectNear(rig.GetTransform().Position(), parked);
}

TEST_F(VehicleCameraRigTest, AuthoredModeAndTuningAreRead) {
    Engine::ObjectTemplate tmpl("templates/Camera", "Camera.json", nlohmann::json::parse(R"({"name": "Camera",
        "components": [{"type": "VehicleCameraRig", "fields": {"mode": "LookAt", "fieldOfView": 40,
            "lookAt": {"point": [5, 20, -10]}, "follow": {"positionSmoothTime": 0.5},
            "orbit": {"minDistance": 12, "maxDistance": 40}}}]})"));
    auto& rig = *Engine::ObjectBuilder::Instantiate(world, tmpl, nullptr).GetComponent<VehicleCameraRig>();
    // The JSON groups have shorter names than the tuning members they fill: "follow" goes to
    // SmoothFollow and "orbit" to MouseOrbit.
    EXPECT_EQ(rig.CurrentMode(), CameraMode::LookAt);
    EXPECT_FLOAT_EQ(rig.Tuning().FieldOfView, 40.0f);
    EXPECT_EQ(rig.Tuning().LookAtPoint.Point, glm::vec3(5.0f, 20.0f, -10.0f));
    EXPECT_FLOAT_EQ(rig.Tuning().SmoothFollow.PositionSmoothTime, 0.5f);
    EXPECT_FLOAT_EQ(rig.Tuning().MouseOrbit.MaxDistance, 40.0f);

    rig.SetTarget(bus);
    Step();
    // In this mode the camera stands at the authored point, wherever the bus is.
    ExpectNear(rig.GetTransform().Position(), {5.0f, 20.0f, -10.0f});
}

// Fields is the raw JSON of the component's fields; Pointer is the part of the expected error path
// that comes after them.
struct BadCase {
    const char* Fields;
    const char* Pointer;
};

class RigBadFieldsTest : public VehicleCameraRigTest, public ::testing::WithParamInterface<BadCase> {};

TEST_P(RigBadFieldsTest, MalformedTuningIsNamed) {
    std::string description =
        std::string(R"({"name": "Camera", "components": [{"type": "VehicleCameraRig", "fields": )") +
        GetParam().Fields + "}]}";
    // Built outside the try block because each description is well-formed JSON; the error has to
    // come from reading the fields during Instantiate.
    Engine::ObjectTemplate tmpl("templates/Camera", "Camera.json", nlohmann::json::parse(description));
    try {
        Engine::ObjectBuilder::Instantiate(world, tmpl, nullptr);
        FAIL() << "no error for " << GetParam().Fields;
    } catch (const Engine::AssetError& e) {
        EXPECT_EQ(e.Pointer, std::string("/object/components/0/fields") + GetParam().Pointer) << e.what();
    }
}

// Covers an unknown name, a wrong type, a zero, a negative time and a range turned round. In the
// last, 50 against 40 is reported on minDistance, not on the whole group.
INSTANTIATE_TEST_SUITE_P(
    Cases, RigBadFieldsTest,
    ::testing::Values(BadCase{R"({"mode": "Sideways"})", "/mode"}, BadCase{R"({"mode": 5})", "/mode"},
                      BadCase{R"({"fieldOfView": 0})", "/fieldOfView"},
                      BadCase{R"({"orbit": {"minDistance": 50, "maxDistance": 40}})", "/orbit/minDistance"},
                      BadCase{R"({"follow": {"headingSmoothTime": -1}})", "/follow/headingSmoothTime"}));

} // namespace
