/*
 * Feeds mouse, touch, keyboard and gamepad input to the interface and checks which control is
 * clicked, lit or focused. The tests build buttons on the canvas made in SetUp, run a frame to lay
 * them out, then send input and run further frames before reading the outcome. Click counters are
 * locals handed to MakeButton by address, so they are declared before the buttons. The
 * parameterised tests stack objects over one another to see which takes a click; the others follow
 * presses, touches, focus and the back action over several frames.
 */
#include "platform/ui/CanvasGroup.hpp"
#include "platform/ui/Selectable.hpp"
#include "platform/ui/UiFixture.hpp"

#include <gtest/gtest.h>

namespace {

class EventSystemTest : public Testing::UiFixture {
protected:
    void SetUp() override {
        // At 1920x1080 the canvas scale is 1, so layout coordinates serve as pointer positions: a
        // 400x200 button at (100, 100) has its centre at (300, 200).
        Engine::Screen::SetSize(1920, 1080);
        canvas = &MakeCanvas();
    }
    Engine::GameObject* canvas = nullptr;
};

struct GroupCase {
    const char* Name;
    bool Interactable;
    bool Blocks;
    /// Clicks on the popup's button and on the screen's button under it.
    int PopupClicks;
    int ScreenClicks;
};

class CanvasGroupHitTest : public EventSystemTest, public ::testing::WithParamInterface<GroupCase> {};

// Both buttons have the same rectangle, so one click at its centre can go to the popup's button,
// the screen's button or neither, and the two counters tell which.
TEST_P(CanvasGroupHitTest, TheTopmostObjectTakesTheClickAsItsGroupsAllow) {
    const GroupCase& c = GetParam();
    int screenClicks = 0;
    int popupClicks = 0;
    MakeButton("ScreenBtn", *canvas, {100.0f, 100.0f}, {400.0f, 200.0f}, &screenClicks);
    // The popup: an outer group holding an inner group holding a button over the screen's.
    Engine::GameObject& popup = Make("Popup", *canvas, {0.0f, 0.0f}, {1920.0f, 1080.0f});
    auto& outer = popup.AddComponent<Engine::CanvasGroup>();
    outer.SetAlpha(0.5f);
    Engine::GameObject& inner = Make("Inner", popup, {0.0f, 0.0f}, {1920.0f, 1080.0f});
    auto& group = inner.AddComponent<Engine::CanvasGroup>();
    group.SetAlpha(0.5f);
    // The flags under test go on the inner group alone; the outer one changes nothing but its
    // alpha.
    group.SetInteractable(c.Interactable);
    group.SetBlocksPointerInput(c.Blocks);
    Engine::Button& button = MakeButton("PopupBtn", inner, {100.0f, 100.0f}, {400.0f, 200.0f}, &popupClicks);
    Frame();

    ClickAt({300.0f, 200.0f});
    EXPECT_EQ(popupClicks, c.PopupClicks);
    EXPECT_EQ(screenClicks, c.ScreenClicks);
    // The disabled state follows Interactable alone. With Blocks off and Interactable on, the
    // button gets no click and yet is not disabled.
    EXPECT_EQ(button.CurrentState() == Engine::Selectable::State::Disabled, !c.Interactable);
    // Alpha multiplies down the tree.
    for (const Engine::UiNode& node : ui.Nodes()) {
        // The two groups above the button give 0.5 * 0.5 = 0.25.
        if (node.Object == &button.GetGameObject()) {
            EXPECT_FLOAT_EQ(node.Alpha, 0.25f);
        }
    }
}

// Blocks decides whether the click stops at the popup, Interactable whether the popup's button
// uses it. Hence a blocking group that is not interactable swallows the click and both counts stay
// 0.
INSTANTIATE_TEST_SUITE_P(Groups, CanvasGroupHitTest,
                         ::testing::Values(GroupCase{"InteractableAndBlocking", true, true, 1, 0},
                                           GroupCase{"NotInteractableStillCovers", false, true, 0, 0},
                                           GroupCase{"NotBlockingLetsThrough", true, false, 0, 1},
                                           GroupCase{"NeitherLetsThrough", false, false, 0, 1}),
                         [](const auto& info) { return std::string(info.param.Name); });

struct CoverCase {
    const char* Name;
    /// What lies over the next button's centre: "play" a button drawn after it, "playBefore"
    /// one drawn before it, "panel" a plain image that takes pointers, "decoration" one that
    /// does not, "playOnTop" a button on a canvas of higher sort order made first.
    const char* Cover;
    // Also the expected hover result: 1 means the next button lights up under the pointer.
    int NextClicks;
    int PlayClicks;
};

class TopmostHitTest : public EventSystemTest, public ::testing::WithParamInterface<CoverCase> {};

// A small screen where the bus switcher's next button and the Play button overlap: a pointer
// (or a script's click at the next button's centre) reaches only what is drawn on top there,
// never the control under it.
TEST_P(TopmostHitTest, OnlyTheTopmostControlUnderThePointerTakesIt) {
    const CoverCase& c = GetParam();
    // The scale is the geometric mean of 160/1920 and 160/1080, which is 1/9, so the canvas
    // measures 1440x1440 reference units.
    Engine::Screen::SetSize(160, 160);
    int next = 0;
    int play = 0;
    std::string cover = c.Cover;
    if (cover == "playOnTop") {
        Engine::GameObject& top = MakeCanvas("Top");
        top.GetComponent<Engine::Canvas>()->SetSortOrder(1);
        MakeButton("PlayBtn", top, {1000.0f, 500.0f}, {500.0f, 300.0f}, &play);
    }
    if (cover == "playBefore") {
        // Made before the switcher, so as an earlier sibling it is drawn under it.
        MakeButton("PlayBtn", *canvas, {1000.0f, 500.0f}, {500.0f, 300.0f}, &play);
    }
    Engine::GameObject& switcher = Make("BusSwitcher", *canvas, {900.0f, 500.0f}, {540.0f, 120.0f});
    // Its position counts from the switcher: (900 + 440, 500 + 10) = (1340, 510), with the centre
    // at (1384, 554). That lies inside the cover's area, 1000 to 1500 across and 500 to 800 down.
    Engine::Button& nextBtn = MakeButton("NextBtn", switcher, {440.0f, 10.0f}, {88.0f, 88.0f}, &next);
    if (cover == "play") {
        MakeButton("PlayBtn", *canvas, {1000.0f, 500.0f}, {500.0f, 300.0f}, &play);
    } else if (cover == "panel" || cover == "decoration") {
        Engine::GameObject& panel = Make("Panel", *canvas, {1000.0f, 500.0f}, {500.0f, 300.0f});
        panel.AddComponent<Engine::Image>().SetRaycastTarget(cover == "panel");
    }
    // Lays out the new objects, so that CentreOf finds the button in its place.
    Frame();
    glm::vec2 at = CentreOf(nextBtn.GetGameObject());
    input.SetMousePosition(at);
    Frame();
    // Checked before the click, while the pointer merely hovers. Comparing two bools also demands
    // that a covered button stays unlit.
    EXPECT_EQ(nextBtn.CurrentState() == Engine::Selectable::State::Highlighted, c.NextClicks == 1)
        << "only the control that takes the pointer is lit under it";
    ClickAt(at);
    EXPECT_EQ(next, c.NextClicks);
    EXPECT_EQ(play, c.PlayClicks);
}

// The panel case expects 0 for both: an image that takes pointers stops the click even though it
// has nothing to run for it.
INSTANTIATE_TEST_SUITE_P(Covers, TopmostHitTest,
                         ::testing::Values(CoverCase{"ButtonDrawnAfter", "play", 0, 1},
                                           CoverCase{"ButtonDrawnBefore", "playBefore", 1, 0},
                                           CoverCase{"PanelThatTakesPointers", "panel", 0, 0},
                                           CoverCase{"DecorationThatDoesNot", "decoration", 1, 0},
                                           CoverCase{"ButtonOnAHigherCanvas", "playOnTop", 0, 1}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(EventSystemTest, APointerThatLeavesWhilePressedDoesNotClick) {
    int clicks = 0;
    Engine::Button& button = MakeButton("Btn", *canvas, {100.0f, 100.0f}, {200.0f, 100.0f}, &clicks);
    Frame();
    glm::vec2 inside = CentreOf(button.GetGameObject());
    input.SetMousePosition(inside);
    input.MouseButtonDown(Engine::MouseButton::Left);
    Frame();
    EXPECT_EQ(button.CurrentState(), Engine::Selectable::State::Pressed);
    // The mouse button is still held here, so the press is given up by moving away, before the
    // release.
    input.SetMousePosition({900.0f, 900.0f});
    Frame();
    EXPECT_NE(button.CurrentState(), Engine::Selectable::State::Pressed);
    input.MouseButtonUp(Engine::MouseButton::Left);
    Frame();
    EXPECT_EQ(clicks, 0);

    // A press that began outside the button does not click it either.
    input.MouseButtonDown(Engine::MouseButton::Left);
    Frame();
    input.SetMousePosition(inside);
    // A second down while the button is already held is not a new press. If it were, the release
    // over the button would count as a click.
    input.MouseButtonDown(Engine::MouseButton::Left);
    Frame();
    input.MouseButtonUp(Engine::MouseButton::Left);
    Frame();
    EXPECT_EQ(clicks, 0) << "pressed outside the button";
    // A complete click still works, so the abandoned presses left nothing behind that blocks the
    // button.
    ClickAt(inside);
    EXPECT_EQ(clicks, 1);
}

TEST_F(EventSystemTest, TouchesArePointersOfTheirOwn) {
    int left = 0;
    int right = 0;
    Engine::Button& a = MakeButton("Left", *canvas, {0.0f, 0.0f}, {200.0f, 200.0f}, &left);
    Engine::Button& b = MakeButton("Right", *canvas, {1000.0f, 0.0f}, {200.0f, 200.0f}, &right);
    Frame();
    // The first argument tells the fingers apart, which lets two buttons be pressed in the same
    // frame.
    ui.Events().TouchDown(1, CentreOf(a.GetGameObject()));
    ui.Events().TouchDown(2, CentreOf(b.GetGameObject()));
    Frame();
    EXPECT_EQ(a.CurrentState(), Engine::Selectable::State::Pressed);
    EXPECT_EQ(b.CurrentState(), Engine::Selectable::State::Pressed);
    // Finger 2 lifts on its button while finger 1 slides off and lifts elsewhere, all before one
    // frame. Each release must be matched with its own finger's press: right clicks, left does
    // not.
    ui.Events().TouchUp(2, CentreOf(b.GetGameObject()));
    ui.Events().TouchMove(1, {1900.0f, 1000.0f});
    ui.Events().TouchUp(1, {1900.0f, 1000.0f});
    Frame();
    EXPECT_EQ(left, 0);
    EXPECT_EQ(right, 1);
}

TEST_F(EventSystemTest, ArrowsMoveTheFocusToTheNearestControlInThatDirection) {
    // Three in a row, one far to the right, one below the first and one down and to the right.
    Engine::Button& start = MakeButton("Start", *canvas, {100.0f, 100.0f}, {100.0f, 100.0f});
    Engine::Button& near = MakeButton("Near", *canvas, {300.0f, 100.0f}, {100.0f, 100.0f});
    MakeButton("Far", *canvas, {900.0f, 100.0f}, {100.0f, 100.0f});
    Engine::Button& below = MakeButton("Below", *canvas, {100.0f, 400.0f}, {100.0f, 100.0f});
    // Seen from Start, this centre is 200 down and 250 to the side, while Below is 300 straight
    // down. Going by the downward distance alone would pick this one.
    MakeButton("Diagonal", *canvas, {350.0f, 300.0f}, {100.0f, 100.0f});
    // Marks where focus begins; with nothing selected yet, the first arrow key lands here and does
    // not move on.
    start.SetFirstSelected(true);
    Frame();

    auto press = [&](Engine::Key key) {
        input.KeyDown(key);
        Frame();
        // Released with a frame of its own, so the next press of the same key counts as a new one.
        input.KeyUp(key);
        Frame();
    };
    press(Engine::Key::Down);
    EXPECT_EQ(ui.Events().Selected(), &start) << "the first key selects where focus starts";
    EXPECT_TRUE(ui.Events().FocusRingVisible());
    press(Engine::Key::Right);
    EXPECT_EQ(ui.Events().Selected(), &near);
    // Returns to Start before going down. From Near, the Diagonal button would be the closer one
    // below (200 down, 50 to the side).
    press(Engine::Key::Left);
    press(Engine::Key::Down);
    EXPECT_EQ(ui.Events().Selected(), &below) << "straight down before down and to the side";

    int clicks = 0;
    below.Clicked.Add([&clicks] { ++clicks; });
    press(Engine::Key::Enter);
    EXPECT_EQ(clicks, 1);
}

TEST_F(EventSystemTest, BackClicksTheTopmostActiveBackButton) {
    int menuBack = 0;
    int popupBack = 0;
    int unhandled = 0;
    ui.Events().BackPressed.Add([&unhandled] { ++unhandled; });
    MakeButton("QuitBtn", *canvas, {0.0f, 0.0f}, {100.0f, 100.0f}, &menuBack).SetBack(true);
    // Made after QuitBtn, so it is the topmost of the two back buttons.
    Engine::Button& close = MakeButton("CloseBtn", *canvas, {200.0f, 0.0f}, {100.0f, 100.0f}, &popupBack);
    close.SetBack(true);
    Frame();
    input.KeyDown(Engine::Key::Escape);
    Frame();
    EXPECT_EQ(popupBack, 1);
    EXPECT_EQ(menuBack, 0);
    input.KeyUp(Engine::Key::Escape);
    // With this button inactive, back falls through to QuitBtn.
    close.GetGameObject().SetActive(false);
    Frame();
    input.GamepadButtonDown(Engine::GamepadButton::East);
    Frame();
    EXPECT_EQ(menuBack, 1);
    // Deactivating the canvas takes its buttons along, which leaves no back button to click.
    canvas->SetActive(false);
    input.GamepadButtonUp(Engine::GamepadButton::East);
    Frame();
    input.KeyDown(Engine::Key::Escape);
    Frame();
    // Three back presses give a count of one: BackPressed is raised for the last, not for the two
    // that a button took.
    EXPECT_EQ(unhandled, 1);
}

TEST_F(EventSystemTest, KeysStayInsideTheTopmostModalGroup) {
    // A menu with its own back button, a modal popup over it, and a notice drawn after both.
    int menuBack = 0;
    int popupBack = 0;
    int yes = 0;
    int noticeBack = 0;
    Engine::Button& play = MakeButton("PlayBtn", *canvas, {100.0f, 100.0f}, {200.0f, 100.0f});
    MakeButton("QuitBtn", *canvas, {100.0f, 800.0f}, {200.0f, 100.0f}, &menuBack).SetBack(true);
    Engine::GameObject& popup = Make("Popup", *canvas, {600.0f, 300.0f}, {600.0f, 400.0f});
    popup.AddComponent<Engine::CanvasGroup>().SetModal(true);
    Engine::Button& no = MakeButton("NoBtn", popup, {0.0f, 200.0f}, {200.0f, 100.0f}, &popupBack);
    no.SetBack(true);
    MakeButton("YesBtn", popup, {400.0f, 200.0f}, {200.0f, 100.0f}, &yes).SetFirstSelected(true);
    Engine::Button& later = MakeButton("Notice", *canvas, {1500.0f, 300.0f}, {200.0f, 100.0f}, &noticeBack);
    later.SetBack(true);
    // Focus starts on the menu while the popup is already open, so the next frame has to move it
    // into the modal group.
    ui.Events().Select(&play, true);
    Frame();

    auto press = [&](Engine::Key key) {
        input.KeyDown(key);
        Frame();
        input.KeyUp(key);
        Frame();
    };
    EXPECT_NE(ui.Events().Selected(), &play) << "the focus went into the popup";
    EXPECT_TRUE(ui.Events().FocusRingVisible());
    press(Engine::Key::Enter);
    EXPECT_EQ(yes, 1) << "confirm presses the popup's first choice, not the menu's focused button";
    press(Engine::Key::Left);
    EXPECT_EQ(ui.Events().Selected(), &no);
    // PlayBtn and QuitBtn lie to the left of NoBtn, and PlayBtn is also above it, so without the
    // modal group these keys would have somewhere to go.
    press(Engine::Key::Left);
    press(Engine::Key::Up);
    EXPECT_EQ(ui.Events().Selected(), &no) << "nothing outside the popup takes the focus";
    press(Engine::Key::Escape);
    EXPECT_EQ(popupBack, 1);
    EXPECT_EQ(noticeBack, 0) << "a back button drawn later but outside the popup is not reached";

    // Closing the popup ends the modal limit, and the selection held before it is restored.
    popup.SetActive(false);
    Frame();
    EXPECT_EQ(ui.Events().Selected(), &play) << "the focus came back where it was";
    press(Engine::Key::Escape);
    EXPECT_EQ(noticeBack, 1) << "without the popup, back is the topmost back button again";
    EXPECT_EQ(popupBack, 1);
    EXPECT_EQ(menuBack, 0);
}

} // namespace
