/*
 * Drives the UIManager through screen switches in a small scene built from JSON, and compares the
 * order of hooks, callbacks and visibility changes with a fixed list. Each test starts with
 * BuildRoot, because Screen and Note need the manager it finds. Hooks and Note's callbacks go into
 * the same g_calls, so a single comparison covers the order of both. Take empties that list before
 * the switch under test, and Step moves fades on at 60 frames a second.
 */
#include "ui/UIManager.hpp"

#include "platform/ui/CanvasGroup.hpp"
#include "ui/UIContext.hpp"
#include "ui/UIFixture.hpp"
#include "ui/popups/LoadingScreen.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace UITest {
namespace {

using ::testing::ElementsAre;

// LoadingScreen is not one of the recording screens, so its own hooks never appear in the expected
// lists; the tests look at its state instead.
const char* LOADING = R"({"name":"Loading","components":[{"type":"CanvasGroup"},
    {"type":"LoadingScreen","fields":{"_showOnStart":true}}]})";
// The path here starts at the root's name, "UI", while Screen looks names up below that root and
// takes just "Loading".
const char* CONTEXT = R"({"_loadingScreen":"UI/Loading"})";

// The name goes into the JSON unescaped, so it must hold no quote or backslash; the flag goes in
// without quotes, as a JSON boolean.
std::string Instant(const std::string& name, bool showOnStart = false) {
    return R"({"name":")" + name +
           R"(","components":[{"type":"TestInstantScreen","fields":{"_showOnStart":)" +
           (showOnStart ? "true" : "false") + "}}]}";
}
std::string Appearing(const std::string& name, bool showOnStart = false) {
    return R"({"name":")" + name + R"(","components":[{"type":"CanvasGroup"},
        {"type":"TestAppearingScreen","fields":{"_showOnStart":)" +
           (showOnStart ? "true" : "false") + "}}]}";
}

class UIManagerTest : public UIFixture {
protected:
    /// A callback that records `what`, and whether the manager is free at that moment.
    UI::UIManager::Callback Note(std::string what) {
        // Reads the manager's state when the callback runs, not when Note is called; "(switching)"
        // means that a show request made from inside the callback would be refused.
        return
            [this, what] { g_calls.push_back(what + (manager->CanBeShown() ? " (free)" : " (switching)")); };
    }
};

TEST_F(UIManagerTest, TheLoadingScreenIsTheFirstActiveScreen) {
    BuildRoot(LOADING, CONTEXT);
    auto& loading = Screen<UI::Popups::LoadingScreen>("Loading");
    // BuildRoot has already run the first frame, so the screen became active without a show call
    // from the test.
    EXPECT_EQ(manager->ActiveScreen(), &loading);
    EXPECT_TRUE(loading.IsVisible());
    EXPECT_EQ(manager->Context(), UI::UIManager::CurrentContext());
}

TEST_F(UIManagerTest, ShowScreenBetweenTwoInstantScreensHidesShowsAndCallsBackInItsFixedOrder) {
    BuildRoot(std::string(LOADING) + "," + Instant("A") + "," + Instant("B"), CONTEXT);
    auto& a = Screen<TestInstantScreen>("A");
    auto& b = Screen<TestInstantScreen>("B");
    manager->ShowScreenInstant(a);
    Take();

    manager->ShowScreen(b, Note("lastScreenHidden"), Note("newScreenShown"));

    // No frame is stepped after ShowScreen: between instant screens the whole switch happens
    // inside the call. A is disabled before B starts, but its OnHidden comes last, after B is
    // visible.
    EXPECT_THAT(Take(), ElementsAre("A:OnHideStart", "A:OnDisable", "lastScreenHidden (switching)",
                                    "B:OnShowStart", "B:OnEnable", "newScreenShown (switching)", "B:OnShown",
                                    "B:Visible", "A:OnHidden", "A:Hidden"));
    EXPECT_TRUE(manager->CanBeShown());
    EXPECT_EQ(manager->ActiveScreen(), &b);
    EXPECT_FALSE(a.IsVisible());
    EXPECT_TRUE(b.IsVisible());
}

TEST_F(UIManagerTest, ASwitchAskedForWhileOneIsFadingIsRefusedAndTheEarlierOneCompletes) {
    BuildRoot(std::string(LOADING) + "," + Appearing("FadeA", true) + "," + Appearing("FadeB") + "," +
                  Instant("C"),
              CONTEXT);
    auto& fadeA = Screen<TestAppearingScreen>("FadeA");
    auto& fadeB = Screen<TestAppearingScreen>("FadeB");
    auto& c = Screen<TestInstantScreen>("C");
    manager->ShowScreenInstant(fadeA);
    manager->ShowScreen(fadeB, Note("lastScreenHidden"), Note("newScreenShown"));
    // Stops partway through the fade-out. Take then drops what the start of the switch recorded,
    // so the list checked at the end opens with FadeA:OnDisable.
    Step(5);
    Take();

    manager->ShowScreen(c, Note("refused"), Note("refused"));
    manager->ShowScreenInstant(c, true, Note("refused"), Note("refused"));
    manager->ShowScreenInstant(c);
    EXPECT_TRUE(Take().empty()) << "nothing is hidden, shown or called back";
    // One error for each of the three refused calls.
    EXPECT_EQ(log.Errors(), (std::vector<std::string>(3, "Can't show screen for now")));
    EXPECT_FALSE(manager->CanBeShown());

    int frames = StepUntil([&] { return manager->CanBeShown(); });
    // Two half-second fades are 30 + 30 = 60 frames, and 5 have already run, which leaves 55; the
    // tolerance absorbs frames spent at the fades' ends.
    EXPECT_NEAR(frames, 55, 4) << "the rest of a half-second fade-out, then a half-second fade-in";
    EXPECT_THAT(Take(), ElementsAre("FadeA:OnDisable", "lastScreenHidden (switching)", "FadeB:OnShowStart",
                                    "FadeB:OnEnable", "FadeA:OnHidden", "FadeA:Hidden",
                                    "newScreenShown (switching)", "FadeB:OnShown", "FadeB:Visible"));
    EXPECT_EQ(manager->ActiveScreen(), &fadeB);
    EXPECT_TRUE(fadeB.IsVisible());
    EXPECT_FALSE(fadeA.IsVisible());
    EXPECT_FALSE(c.IsVisible());
}

TEST_F(UIManagerTest, TheLoadingScreenFadesInOverTheOldScreenAndLaterFadesOutOverTheNewOne) {
    BuildRoot(std::string(LOADING) + "," + Instant("Menu", true) + "," + Instant("Hud"), CONTEXT);
    auto& loading = Screen<UI::Popups::LoadingScreen>("Loading");
    auto& menu = Screen<TestInstantScreen>("Menu");
    auto& hud = Screen<TestInstantScreen>("Hud");
    manager->ShowScreenInstant(menu);
    Take();

    // Over the old screen, which stays until the fade has ended and then vanishes at once.
    manager->ShowScreenInstant(loading, false, Note("lastScreenHidden"), Note("newScreenShown"));
    Step(10);
    EXPECT_TRUE(menu.IsVisible());
    EXPECT_FALSE(loading.IsVisible()) << "fading in is not visible";
    StepUntil([&] { return manager->CanBeShown(); });
    // Menu goes through its whole hide only once the fade has ended, and both callbacks follow it.
    EXPECT_THAT(Take(), ElementsAre("Menu:OnHideStart", "Menu:OnDisable", "Menu:OnHidden", "Menu:Hidden",
                                    "lastScreenHidden (switching)", "newScreenShown (switching)"));
    EXPECT_TRUE(loading.IsVisible());
    EXPECT_EQ(manager->ActiveScreen(), &loading);

    // The new screen at once, the loading screen fading out over it.
    manager->ShowScreenInstant(hud, true, Note("lastScreenHidden"), Note("newScreenShown"));
    // Checked before any frame is stepped: Hud is up and active while the loading screen still has
    // its fade to run.
    EXPECT_TRUE(hud.IsVisible());
    EXPECT_EQ(manager->ActiveScreen(), &hud);
    Step(10);
    EXPECT_FALSE(manager->CanBeShown());
    auto* group = loading.GetGameObject().GetComponent<Engine::CanvasGroup>();
    EXPECT_GT(group->Alpha(), 0.0f);
    EXPECT_TRUE(group->BlocksPointerInput()) << "nothing under a fading-out screen can be touched";
    StepUntil([&] { return manager->CanBeShown(); });
    // The callbacks come in the reverse of the usual order, because here the old screen is the
    // last to finish.
    EXPECT_THAT(Take(), ElementsAre("Hud:OnShowStart", "Hud:OnEnable", "Hud:OnShown", "Hud:Visible",
                                    "newScreenShown (switching)", "lastScreenHidden (switching)"));
    EXPECT_FALSE(loading.GetGameObject().ActiveSelf());
}

TEST_F(UIManagerTest, WaitingForTheManagerEndsOnTheFirst100MsPollAfterTheSwitch) {
    BuildRoot(std::string(LOADING) + "," + Instant("Menu"), CONTEXT);
    manager->ShowScreenInstant(Screen<TestInstantScreen>("Menu"), true);
    auto wait = manager->WaitUntilCanBeShown();
    EXPECT_FALSE(wait.IsDone());
    int frames = StepUntil([&] { return wait.IsDone(); });
    EXPECT_TRUE(manager->CanBeShown());
    // The fade-out takes 30 frames. A 100 ms poll is 6 frames, so the wait may end up to 6 frames
    // later, plus one for rounding.
    EXPECT_GE(frames, 30);
    EXPECT_LE(frames, 30 + 7) << "a poll every 100 ms";
    EXPECT_TRUE(manager->WaitUntilCanBeShown().IsDone()) << "free: done at once";
}

TEST_F(UIManagerTest, AContextWithoutScreensLeavesTheManagerWithoutAnActiveScreen) {
    BuildRoot(Instant("Menu"));
    auto& menu = Screen<TestInstantScreen>("Menu");
    EXPECT_EQ(manager->ActiveScreen(), nullptr);
    EXPECT_EQ(container.TryResolve<UI::Popups::LoadingScreen>(), nullptr) << "an unset screen is not bound";
    // With no active screen there is nothing to hide first, so the switch is over when the call
    // returns.
    manager->ShowScreen(menu);
    EXPECT_TRUE(menu.IsVisible());
    EXPECT_TRUE(manager->CanBeShown());
}

} // namespace
} // namespace UITest
