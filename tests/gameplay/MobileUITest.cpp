/*
 * Drives the touch panel with simulated fingers and a mouse, and checks the drive record it
 * publishes for the vehicle and the camera. A hold button's press or release changes a field of
 * that record, which other code reaches through two static slots; the tap buttons raise clicks
 * instead. Tests feed two separate inputs, pointer events through ui.Events() and the number of
 * touches through SetTouchCount(), and then run a frame so that the panel can react. The rule for
 * when free touches turn the camera is also tested alone, as a plain function.
 */
#include "gameplay/MobileUI.hpp"
#include "gameplay/PressableBtn.hpp"
#include "platform/assets/ObjectBuilder.hpp"
#include "platform/assets/ObjectTemplate.hpp"
#include "platform/ui/UiFixture.hpp"
#include "platform/vehicle/MobileDriveInput.hpp"
#include "platform/vehicle/VehicleCameraRig.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace {

using Engine::MobileDriveInput;
using Gameplay::MobileUI;
using Gameplay::PressableBtn;

/// The touch panel as the HUD authors it, small: the four hold buttons along the bottom, the two
/// tap buttons at the top, the middle free.
const char* PANEL = R"({
  "name": "MobileUI",
  "components": [
    {"type": "RectTransform", "fields": {"stretch": true}},
    {"type": "MobileUI", "fields": {"_throttleBtn": "ThrottleBtn", "_brakeBtn": "BrakeBtn", "_leftBtn": "LeftBtn",
                                    "_rightBtn": "RightBtn", "_cameraSwitchBtn": "CameraSwitchBtn",
                                    "_pauseBtn": "PauseBtn"}}
  ],
  "children": [
    {"name": "LeftBtn", "components": [
      {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
                                           "position": [0, 800], "size": [200, 200]}},
      {"type": "Image", "fields": {"color": "panel"}},
      {"type": "PressableBtn", "fields": {"_normalSprite": {"color": "panel"},
                                          "_pressedSprite": {"color": "accent", "outlineColor": "focus",
                                                             "outlineWidth": 6},
                                          "_image": "LeftBtn"}}]},
    {"name": "RightBtn", "components": [
      {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
                                           "position": [300, 800], "size": [200, 200]}},
      {"type": "Image"}, {"type": "PressableBtn"}]},
    {"name": "BrakeBtn", "components": [
      {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
                                           "position": [1400, 800], "size": [200, 200]}},
      {"type": "Image"}, {"type": "PressableBtn"}]},
    {"name": "ThrottleBtn", "components": [
      {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
                                           "position": [1700, 800], "size": [200, 200]}},
      {"type": "Image"}, {"type": "PressableBtn"}]},
    {"name": "CameraSwitchBtn", "components": [
      {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
                                           "position": [1600, 0], "size": [100, 100]}},
      {"type": "Image"}, {"type": "Button", "fields": {"navigation": false}}]},
    {"name": "PauseBtn", "components": [
      {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
                                           "position": [1800, 0], "size": [100, 100]}},
      {"type": "Image"}, {"type": "Button", "fields": {"navigation": false}}]}
  ]
})";

/// Where no button is.
constexpr glm::vec2 FREE_SCREEN{960.0f, 500.0f};

class MobileUITest : public Testing::UiFixture {
protected:
    void SetUp() override {
        // The panel is authored in pixels of this screen size, which is what keeps FREE_SCREEN, at
        // (960, 500), between the tap buttons above and the hold buttons that begin at 800.
        Engine::Screen::SetSize(1920, 1080);
        canvas = &MakeCanvas();
    }
    ~MobileUITest() override { Engine::VehicleCameraRig::CameraChangeRequested = false; }

    /// Builds the panel; `touchMode` as the program would have it by then.
    void Build(bool touchMode = true) {
        // Set before the panel is built, so that it finds the mode already decided and does not
        // see it change in its first frame.
        input.SetTouchMode(touchMode);
        Engine::ObjectTemplate description("test", "test.json", nlohmann::json::parse(PANEL));
        panel = &Engine::ObjectBuilder::Instantiate(world, description, nullptr, &canvas->GetTransform());
        Frame();
    }
    MobileUI& Panel() { return *panel->GetComponent<MobileUI>(); }
    const MobileDriveInput& Record() { return Panel().DriveInput(); }
    Engine::GameObject& Child(const char* name) { return panel->GetTransform().Find(name)->GetGameObject(); }
    PressableBtn& Hold(const char* name) { return *Child(name).GetComponent<PressableBtn>(); }

    /// A finger goes down on (or up from) a button; the frame is the test's to run.
    void FingerDown(int finger, const char* button) {
        // Sends the pointer event alone. The number of touches is separate state that the test
        // keeps in step itself, and leaving the two out of step is how a lost pointer-up is
        // simulated.
        ui.Events().TouchDown(finger, CentreOf(Child(button)));
    }
    void FingerUp(int finger, const char* button) { ui.Events().TouchUp(finger, CentreOf(Child(button))); }

    Engine::GameObject* canvas = nullptr;
    Engine::GameObject* panel = nullptr;
};

TEST_F(MobileUITest, HoldButtonsWriteTheRecordAndTheLastChangeWins) {
    Build();
    ASSERT_TRUE(Panel().IsPublished());
    EXPECT_EQ(MobileDriveInput::VehicleSlot, &Record());
    EXPECT_EQ(MobileDriveInput::CameraSlot, &Record());
    input.SetTouchCount(2);
    FingerDown(1, "LeftBtn");
    Frame();
    EXPECT_FLOAT_EQ(Record().Steer, -1.0f);
    FingerDown(2, "RightBtn");
    Frame();
    EXPECT_FLOAT_EQ(Record().Steer, 1.0f);
    // Left let go while right is still held: no bookkeeping, the release wins.
    FingerUp(1, "LeftBtn");
    // One finger remains on the right button. A count of 0 would instead count as every finger
    // lifted and release that button too, hiding the case tested here.
    input.SetTouchCount(1);
    Frame();
    EXPECT_TRUE(Hold("RightBtn").IsPressed());
    EXPECT_FLOAT_EQ(Record().Steer, 0.0f);
    FingerUp(2, "RightBtn");
    FingerDown(3, "BrakeBtn");
    Frame();
    EXPECT_FLOAT_EQ(Record().Backward, 1.0f);
    // The touch count stays at 1, so it is the pointer-up that releases the brake, not the check
    // for a lost one.
    FingerUp(3, "BrakeBtn");
    Frame();
    EXPECT_FLOAT_EQ(Record().Backward, 0.0f);
    EXPECT_FLOAT_EQ(Record().ZoomAxis, 0.0f);
}

TEST_F(MobileUITest, AFingerSlidingOffTheThrottleLetsGoForGood) {
    Build();
    std::vector<bool> reported;
    Hold("ThrottleBtn").StateChanged.Add([&](bool held) { reported.push_back(held); });
    input.SetTouchCount(1);
    FingerDown(1, "ThrottleBtn");
    Frame();
    EXPECT_FLOAT_EQ(Record().Forward, 1.0f);
    // The finger is still down and still counted; leaving the button's area is enough to release
    // it.
    ui.Events().TouchMove(1, FREE_SCREEN);
    Frame();
    EXPECT_FLOAT_EQ(Record().Forward, 0.0f) << "at once";
    ui.Events().TouchMove(1, CentreOf(Child("ThrottleBtn")));
    Frame();
    EXPECT_FLOAT_EQ(Record().Forward, 0.0f) << "sliding back is no new press";
    EXPECT_EQ(reported, (std::vector<bool>{true, false}));
}

TEST_F(MobileUITest, AButtonWhosePointerUpWasLostIsReleasedInTheNextFrame) {
    Build();
    std::vector<bool> reported;
    Hold("ThrottleBtn").StateChanged.Add([&](bool held) { reported.push_back(held); });
    input.SetTouchCount(1);
    FingerDown(1, "ThrottleBtn");
    Frame();
    ASSERT_TRUE(Hold("ThrottleBtn").IsPressed());
    // Every finger lifted, but the button never heard of it.
    input.SetTouchCount(0);
    Frame();
    EXPECT_FALSE(Hold("ThrottleBtn").IsPressed());
    EXPECT_FLOAT_EQ(Record().Forward, 0.0f);
    EXPECT_EQ(reported, (std::vector<bool>{true, false}));

    // The mouse holds a button for as long as its button is down.
    input.SetMousePosition(CentreOf(Child("BrakeBtn")));
    input.MouseButtonDown(Engine::MouseButton::Left);
    // The touch count is still 0 here. Over three frames the check for lost fingers gets its
    // chance to release the brake, so a button still pressed shows that the held mouse counts.
    Frame(3);
    EXPECT_TRUE(Hold("BrakeBtn").IsPressed());
}

// The rows fit one rule: looking needs more touches than held buttons, and no more than two
// touches. One held with two touches gives 2 > 1, so true; one held with one touch gives 1 > 1, so
// false; three touches are too many. In the preview the touches reported are ignored and the mouse
// counts as one while down, as zero while up.
TEST(LookInputTest, FreeTouchesTurnTheCameraUpToTwoFingersAndTheMouseIsOneInThePreview) {
    const struct {
        const char* Name;
        int Held;
        int Touches;
        bool Preview;
        bool Mouse;
        bool Look;
    } cases[] = {
        {"no finger", 0, 0, false, false, false},
        {"one finger on the throttle only", 1, 1, false, false, false},
        {"one on the throttle, one on the free screen", 1, 2, false, false, true},
        {"one finger on the free screen", 0, 1, false, false, true},
        {"three fingers anywhere", 1, 3, false, false, false},
        {"three fingers on the free screen", 0, 3, false, false, false},
        {"the mouse is not a finger outside the preview", 0, 0, false, true, false},
        {"preview: the mouse held on the free screen", 0, 0, true, true, true},
        {"preview: the mouse held on the throttle", 1, 0, true, true, false},
        {"preview: the mouse up", 0, 0, true, false, false},
        {"preview: touches reported do not count", 0, 3, true, true, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Gameplay::LookInputAllowed(c.Held, c.Touches, c.Preview, c.Mouse), c.Look) << c.Name;
    }
}

TEST_F(MobileUITest, TheRecordsLookInputIsSetAfterTheFramesUpdates) {
    Build();
    input.SetTouchCount(2);
    FingerDown(1, "ThrottleBtn");
    Frame();
    EXPECT_TRUE(Record().ReadLookInput) << "one finger on the throttle, one free";
    input.SetTouchCount(1);
    Frame();
    EXPECT_FALSE(Record().ReadLookInput) << "the throttle's finger only";

    Engine::Input::SetEditorPreview(true);
    input.SetTouchCount(0);
    // The throttle has to be let go first. With it still held, the mouse's single touch would be
    // matched by one held button, and the preview would allow no look.
    ui.Events().TouchUp(1, CentreOf(Child("ThrottleBtn")));
    input.SetMousePosition(FREE_SCREEN);
    input.MouseButtonDown(Engine::MouseButton::Left);
    Frame();
    bool previewLook = Record().ReadLookInput;
    EXPECT_TRUE(previewLook) << "the mouse is the one touch in the preview";
}

TEST_F(MobileUITest, TwoCameraTapsBeforeTheRigsStepMakeOneChange) {
    Engine::GameObject& cameraObject = world.CreateGameObject("Camera");
    auto& rig = cameraObject.AddComponent<Engine::VehicleCameraRig>();
    Build(false);
    std::vector<Engine::CameraMode> modes;
    rig.ModeChanged.Add([&](Engine::CameraMode mode) { modes.push_back(mode); });
    // Two fingers tap it within one frame.
    for (int finger : {1, 2}) {
        FingerDown(finger, "CameraSwitchBtn");
        FingerUp(finger, "CameraSwitchBtn");
    }
    Frame();
    EXPECT_EQ(modes, (std::vector<Engine::CameraMode>{Engine::CameraMode::MouseOrbit}));
    EXPECT_FALSE(Engine::VehicleCameraRig::CameraChangeRequested);
}

TEST_F(MobileUITest, HidingThePanelWhileTheThrottleIsHeldZeroesAndWithdrawsTheRecord) {
    Build();
    std::vector<bool> reported;
    Hold("ThrottleBtn").StateChanged.Add([&](bool held) { reported.push_back(held); });
    // Both touches are on hold buttons, leaving none free, so the look input is off before the
    // panel is hidden.
    input.SetTouchCount(2);
    FingerDown(1, "ThrottleBtn");
    FingerDown(2, "LeftBtn");
    Frame();
    ASSERT_FLOAT_EQ(Record().Forward, 1.0f);
    ASSERT_FALSE(Record().ReadLookInput);

    // The checks that follow run without a frame, so all of this has to happen inside the call.
    // Otherwise readers of the static slots could go on driving with the last throttle and
    // steering values.
    panel->SetActive(false);
    EXPECT_FALSE(Panel().IsPublished());
    EXPECT_EQ(MobileDriveInput::VehicleSlot, nullptr);
    EXPECT_EQ(MobileDriveInput::CameraSlot, nullptr);
    EXPECT_FLOAT_EQ(Record().Forward, 0.0f);
    EXPECT_FLOAT_EQ(Record().Steer, 0.0f);
    EXPECT_EQ(reported, (std::vector<bool>{true, false}))
        << "the throttle, hidden with it, reports its release";

    // Neither finger was lifted and the touch count is still 2, yet showing the panel again brings
    // back no throttle: that takes a new press.
    panel->SetActive(true);
    EXPECT_TRUE(Panel().IsPublished());
    EXPECT_FLOAT_EQ(Record().Forward, 0.0f);
}

TEST_F(MobileUITest, WithoutTouchOnlyTheTapButtonsShowUntilAFingerTouches) {
    Build(false);
    // ActiveSelf looks at the button's own switch, so this shows that the hold buttons are turned
    // off one by one while the panel itself stays active.
    EXPECT_FALSE(Child("ThrottleBtn").ActiveSelf());
    EXPECT_FALSE(Child("LeftBtn").ActiveSelf());
    EXPECT_TRUE(Child("PauseBtn").ActiveInHierarchy());
    EXPECT_FALSE(Panel().IsPublished()) << "the keyboard, the pad and the mouse drive alone";
    int clicks = 0;
    Child("CameraSwitchBtn").GetComponent<Engine::Button>()->Clicked.Add([&] { ++clicks; });
    ClickAt(CentreOf(Child("CameraSwitchBtn")));
    EXPECT_EQ(clicks, 1) << "the mouse clicks the camera button";

    // The count alone switches the panel to touch mode; no pointer event is sent, so the finger
    // need not land on a button.
    input.SetTouchCount(1);
    Frame();
    EXPECT_TRUE(Child("ThrottleBtn").ActiveSelf());
    EXPECT_TRUE(Panel().IsPublished());
    input.SetTouchCount(0);
    Frame();
    EXPECT_TRUE(Child("ThrottleBtn").ActiveSelf()) << "touch mode stays once a finger came";
}

} // namespace
