/*
 * Checks how screens show and hide: the order of their hooks, when the visible flag flips, and
 * when the callbacks passed to Show and Hide run. The fixture builds four screens from one JSON
 * string before each test body. Hook records and the callbacks made by Note land in the same call
 * list, so one ordered comparison covers both. Take returns what was recorded since the last Take,
 * so tests call it once just before the part they measure.
 */
#include "ui/base/UIScreen.hpp"

#include "platform/anim/Animator.hpp"
#include "platform/ui/CanvasGroup.hpp"
#include "ui/UIFixture.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace UITest {
namespace {

using ::testing::ElementsAre;

// Opening and Closing last 0.25 seconds and end by raising AE_OnShown or AE_OnHidden. Opening can
// also go to Closing once Visible turns false, so a show can be reversed midway.
const char* SCREENS = R"(
  {"name":"Shown","components":[{"type":"TestInstantScreen","fields":{"_showOnStart":true}}]},
  {"name":"Hidden","components":[{"type":"TestInstantScreen"}]},
  {"name":"Fade","components":[{"type":"CanvasGroup"},{"type":"TestAppearingScreen"}]},
  {"name":"Anim","components":[
    {"type":"Animator","fields":{"defaultState":"Hidden",
      "states":[{"name":"Hidden","length":0,"progress":0},
                {"name":"Opening","length":0.25,"progress":[0,1],"endEvent":"AE_OnShown"},
                {"name":"Shown","length":0,"progress":1},
                {"name":"Closing","length":0.25,"progress":[1,0],"endEvent":"AE_OnHidden"}],
      "transitions":[{"from":"Hidden","to":"Opening","when":"Visible"},{"from":"Opening","to":"Shown"},
                     {"from":"Shown","to":"Closing","when":"Visible","equals":false},
                     {"from":"Opening","to":"Closing","when":"Visible","equals":false},
                     {"from":"Closing","to":"Hidden"}]}},
    {"type":"TestAnimatedScreen"}]})";

class UIScreenTest : public UIFixture {
protected:
    UIScreenTest() { BuildRoot(SCREENS); }

    // The text is captured by value because the callback may run frames later, after the argument
    // is gone.
    UI::Base::Callback Note(std::string what) {
        return [what] { g_calls.push_back(what); };
    }
};

TEST_F(UIScreenTest, EveryScreenPassesThroughItsShowOrHideHooksOnceWhenItStarts) {
    // The colon keeps a name from matching a longer one that starts the same way. OnEnable is
    // dropped, so the expected lists hold the show and hide records plus OnDisable.
    auto only = [this](const std::string& name) {
        std::vector<std::string> out;
        for (const std::string& call : startCalls) {
            if (call.starts_with(name + ":") && !call.ends_with("OnEnable")) {
                out.push_back(call);
            }
        }
        return out;
    };
    EXPECT_THAT(only("Shown"), ElementsAre("Shown:OnShowStart", "Shown:OnShown", "Shown:Visible"));
    EXPECT_THAT(only("Hidden"),
                ElementsAre("Hidden:OnHideStart", "Hidden:OnDisable", "Hidden:OnHidden", "Hidden:Hidden"))
        << "never shown, yet hidden once";
    EXPECT_TRUE(Screen<TestInstantScreen>("Shown").IsVisible());
    EXPECT_FALSE(Screen<TestInstantScreen>("Hidden").IsVisible());
}

TEST_F(UIScreenTest, AFadeLastsHalfASecondAtSpeedTwoAndStandsStillAtTimeScaleZero) {
    auto& fade = Screen<TestAppearingScreen>("Fade");
    auto* group = fade.GetGameObject().GetComponent<Engine::CanvasGroup>();
    bool shown = false;

    // At scale zero, 120 frames must leave alpha at 0. The clock then runs again before frames are
    // counted, so the measured half second holds no paused time.
    Engine::Time::SetTimeScale(0.0f);
    Step();
    fade.Show([&] { shown = true; });
    Step(120);
    EXPECT_FALSE(shown);
    EXPECT_EQ(group->Alpha(), 0.0f);
    EXPECT_FALSE(group->BlocksPointerInput()) << "a fading-in screen lets pointers through";
    EXPECT_FALSE(group->Interactable());

    Engine::Time::SetTimeScale(1.0f);
    int frames = StepUntil([&] { return shown; });
    EXPECT_NEAR(frames * FRAME, 0.5, 2 * FRAME);
    EXPECT_TRUE(fade.IsVisible());

    bool hidden = false;
    fade.Hide([&] { hidden = true; });
    frames = StepUntil([&] { return hidden; });
    EXPECT_NEAR(frames * FRAME, 0.5, 2 * FRAME);
    EXPECT_FALSE(fade.GetGameObject().ActiveSelf());
}

TEST_F(UIScreenTest, HidingAnAppearingScreenThatIsStillFadingInLetsTheFadeInFinish) {
    auto& fade = Screen<TestAppearingScreen>("Fade");
    fade.Show(Note("shown"));
    Step(5);
    // Drops the records of the show's start, so the list compared below begins at the hide.
    Take();
    fade.Hide(Note("hidden"));
    StepUntil([&] { return fade.IsVisible(); });
    // Sixty more frames give a late hide time to appear; the "hidden" callback must stay out of
    // the list.
    Step(60);
    EXPECT_THAT(Take(), ElementsAre("Fade:OnHideStart", "shown", "Fade:OnShown", "Fade:Visible"));
    EXPECT_TRUE(fade.IsVisible());
}

TEST_F(UIScreenTest, TheOnHideOfAShowRunsOnceAfterTheNextHideCompletes) {
    auto& screen = Screen<TestInstantScreen>("Hidden");
    screen.Show({}, Note("onHide"));
    Take();
    screen.Hide(Note("hidden"));
    // This show passes no onHide, so the second Hide would record "onHide" again if the first one
    // had been kept. The count of 1 below rules that out.
    screen.Show();
    screen.Hide(Note("hidden again"));
    screen.Show({}, Note("onHide after HideInstant"));
    screen.HideInstant();
    std::vector<std::string> calls = Take();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "onHide"), 1);
    auto hidden = std::find(calls.begin(), calls.end(), "hidden");
    ASSERT_NE(hidden, calls.end());
    EXPECT_EQ(*(hidden + 1), "onHide") << "after Hide's own completion";
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "onHide after HideInstant"), 0);
}

TEST_F(UIScreenTest, AnAnimatedScreenChangesItsVisibleFlagOnlyWhenItsAnimationReportsTheEnd) {
    auto& anim = Screen<TestAnimatedScreen>("Anim");
    Take();
    anim.Hide(Note("never"));
    EXPECT_THAT(Take(), ElementsAre("Anim:OnHideStart")) << "hidden and not animating: nothing to hide";

    anim.Show(Note("shown"));
    Step(3);
    EXPECT_FALSE(anim.IsVisible()) << "opening";
    int frames = StepUntil([&] { return anim.IsVisible(); });
    // The three steps taken before StepUntil belong to the opening, so they are added back before
    // comparing with the 0.25-second clip.
    EXPECT_NEAR((frames + 3) * FRAME, 0.25, 3 * FRAME);
    EXPECT_THAT(Take(),
                ElementsAre("Anim:OnShowStart", "Anim:OnEnable", "shown", "Anim:OnShown", "Anim:Visible"));

    // A hide while opening replaces the show's completion.
    anim.HideInstant();
    anim.Show(Note("show replaced"));
    Step(3);
    anim.Hide(Note("hidden"));
    StepUntil([&] { return !anim.GetGameObject().ActiveSelf(); });
    Step(30);
    std::vector<std::string> calls = Take();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "show replaced"), 0);
    // The list reaches back to the HideInstant above, so just its last four entries are compared.
    EXPECT_THAT(std::vector<std::string>(calls.end() - 4, calls.end()),
                ElementsAre("Anim:OnDisable", "hidden", "Anim:OnHidden", "Anim:Hidden"));
    EXPECT_FALSE(anim.IsVisible());
}

} // namespace
} // namespace UITest
