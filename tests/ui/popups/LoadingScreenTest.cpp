/*
 * Builds a small UI tree from JSON, advances it by steps and checks what the loading screen shows.
 * The fixture constructor wires the loading screen, its icon and label, a menu and a HUD, and the
 * tests read the results back through the label, the icon's transform and the screen manager.
 * Sixty steps make one second of scaled time, which turns step counts into the expected dots and
 * angles.
 */
#include "ui/popups/LoadingScreen.hpp"

#include "platform/ui/Text.hpp"
#include "ui/UIFixture.hpp"
#include "ui/gameplay/Overlay.hpp"
#include "ui/menu/MainMenu.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace UITest {
namespace {

class LoadingScreenTest : public UIFixture {
protected:
    LoadingScreenTest() {
        BuildRoot(R"({"name":"Loading","components":[{"type":"CanvasGroup"},
              {"type":"LoadingScreen","fields":{"_showOnStart":true,"_dotSwitchTime":0.5,"_rotationSpeed":2,
                 "_loadingIcon":"UI/Loading/Icon","_loadingText":"UI/Loading/Label",
                 "_loadingTextLocalization":"ui.loading"}}],
             "children":[{"name":"Icon"},{"name":"Label","components":[{"type":"Text"}]}]},
            {"name":"Menu","components":[{"type":"MainMenu"}]},
            {"name":"Hud","components":[{"type":"Overlay"}]})",
                  R"({"_loadingScreen":"UI/Loading","_overlay":"UI/Hud","_main":{"MainMenu":"UI/Menu"}})");
        // Lookups here leave out the leading "UI/" that the paths inside the JSON carry. They need
        // the tree, so BuildRoot comes first.
        loading = &Screen<UI::Popups::LoadingScreen>("Loading");
        label = &Screen<Engine::Text>("Loading/Label");
    }

    UI::Popups::LoadingScreen* loading = nullptr;
    Engine::Text* label = nullptr;
};

TEST_F(LoadingScreenTest, TheWordCyclesThroughZeroToThreeDotsInScaledTime) {
    // No language is loaded here, so the word reads as its key.
    std::vector<std::string> texts{label->GetText()};
    // Thirty steps are 0.5 s, one _dotSwitchTime, so each pass adds a dot and the fourth wraps
    // back to the bare word.
    for (int i = 0; i < 4; ++i) {
        Step(30);
        texts.push_back(label->GetText());
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"ui.loading", "ui.loading.", "ui.loading..", "ui.loading...",
                                               "ui.loading"}));
    Engine::Time::SetTimeScale(0.0f);
    Step(120);
    EXPECT_EQ(label->GetText(), "ui.loading") << "paused: the dots stand still";
}

TEST_F(LoadingScreenTest, TheIconTurnsClockwiseAboutItsForwardAxis) {
    auto& icon = Screen<Engine::Transform>("Loading/Icon");
    Step(60);
    glm::vec3 angles = icon.LocalEulerAngles();
    // The remainder folds the angle into -180 to 180, so a reading of 340 also counts as -20.
    EXPECT_NEAR(std::remainder(angles.z, 360.0f), -20.0f, 0.5f) << "speed 2: 20 degrees a second";
    EXPECT_NEAR(angles.x, 0.0f, 1e-3f);
    EXPECT_NEAR(angles.y, 0.0f, 1e-3f);
}

// The three loads share one loading screen and run in order, each starting from the state the
// previous one left.
TEST_F(LoadingScreenTest, AfterASceneHasLoadedItHandsOverToTheMenuTheHudOrNothing) {
    auto& menu = Screen<UI::Menu::MainMenu>("Menu");
    auto& hud = Screen<UI::Gameplay::Overlay>("Hud");

    world.Scenes().LoadScene(0);
    Step();
    EXPECT_EQ(manager->ActiveScreen(), loading) << "the start-up scene: nothing changes";
    EXPECT_TRUE(loading->IsVisible());

    world.Scenes().LoadScene(1);
    Step();
    EXPECT_TRUE(menu.IsVisible()) << "the menu at once";
    EXPECT_EQ(manager->ActiveScreen(), &menu);
    EXPECT_FALSE(manager->CanBeShown()) << "while the loading screen fades out over it";
    StepUntil([&] { return manager->CanBeShown(); });
    EXPECT_FALSE(loading->GetGameObject().ActiveSelf());

    // The menu took over above and the loading screen is inactive, so it must be made active again
    // before the next handover.
    manager->ShowScreenInstant(*loading);
    world.Scenes().LoadScene(2);
    Step();
    EXPECT_TRUE(hud.IsVisible());
    EXPECT_FALSE(loading->GetGameObject().ActiveSelf()) << "hidden at once";
    EXPECT_EQ(manager->ActiveScreen(), &hud);
    EXPECT_TRUE(manager->CanBeShown());
}

} // namespace
} // namespace UITest
