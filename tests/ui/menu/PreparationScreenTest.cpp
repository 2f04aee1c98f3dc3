/*
 * Follows the preparation screen from opening to leaving or playing: what it selects at first, how
 * records drive its progress display, and what its buttons do. Tests store records first and then
 * open the screen, since the preselection and the progress are worked out from them on showing.
 * Choices made by clicks are read back in two places, the screen's own selection and the game
 * manager's static one. The manager's selected bus follows the switcher at once, while its
 * selected level is checked after Play is pressed.
 */
#include "core/EventManager.hpp"
#include "ui/menu/MenuFixture.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace UITest {
namespace {

using Core::GameManager;
using ::testing::ElementsAre;

class PreparationScreenTest : public MenuFixture {};

TEST_F(PreparationScreenTest,
       EveryShowingStartsAtTheFirstBusAndSeasonAndPreselectsTheFirstLevelWithoutATime) {
    Record("a", 3, 40);
    Record("b", 1, 0); // a best time of 0 counts as none

    // The second round finds the state the first one left behind, so it fails if a showing keeps
    // the earlier bus or season.
    for (int showing = 0; showing < 2; ++showing) {
        SCOPED_TRACE("showing " + std::to_string(showing + 1));
        OpenPreparation();
        EXPECT_EQ(manager->ActiveScreen(), preparation);
        EXPECT_FALSE(menu->IsVisible());
        EXPECT_EQ(GameManager::SelectedBus, buses[0]);
        EXPECT_EQ(Screen<Engine::Image>("PreparationScreen/BusPreview").Picture(), "images/buses/city.png");
        EXPECT_EQ(TextAt("PreparationScreen/BusSwitcher/Name"), "bus.city");
        EXPECT_EQ(TextAt("PreparationScreen/BusSwitcher/Index"), "1");
        EXPECT_EQ(TextAt("PreparationScreen/SeasonSwitcher/Name"), "season.s1");
        EXPECT_THAT(ListedLevels(), ElementsAre(&Level("a"), &Level("b"), &Level("c")));
        // Level a has a time of 40 and is passed over; b's 0 counts as none, so position 1 is
        // marked.
        EXPECT_EQ(SelectedItem(), 1);
        EXPECT_EQ(preparation->SelectedLevel(), &Level("b"));
        EXPECT_TRUE(Shown("PreparationScreen/PlayBtn"));

        // Choose something else, then leave: the next showing forgets it.
        Click("PreparationScreen/BusSwitcher/NextBtn");
        Click("PreparationScreen/SeasonSwitcher/NextBtn");
        EXPECT_EQ(GameManager::SelectedBus, buses[1]);
        EXPECT_EQ(Screen<Engine::Image>("PreparationScreen/BusPreview").Picture(), "images/buses/coach.png");
        Click("PreparationScreen/MenuBtn");
    }
}

TEST_F(PreparationScreenTest, ClickingAnItemSelectsItsLevel) {
    OpenPreparation();
    // Item names count from 0, so Item2 is the third level, c.
    Click("PreparationScreen/SeasonLevelList/Item2");
    EXPECT_EQ(SelectedItem(), 2);
    EXPECT_EQ(preparation->SelectedLevel(), &Level("c"));
}

TEST_F(PreparationScreenTest, TheSeasonsProgressAndPreselectionFollowItsRecords) {
    // One row of records for levels a, b and c, with what the screen should make of them.
    struct Case {
        const char* Name;
        // Out of 3 for each level, so the season's full count is 9.
        int Stars[3];
        // Best times in seconds; 0 and -1 both stand for none.
        int Times[3];
        float Fill;
        bool Finished;
        // Position of the first level without a time, or of the last level when all have one.
        int Preselected;
    };
    // In the second row 3 + 3 + 2 stars make 8 of 9, and with every level timed the preselection
    // falls on the last, 2. The fourth row shows that the two results are independent: nine stars
    // finish the season although b, without a time, is still preselected.
    const Case cases[] = {
        {"nothing won", {0, 0, 0}, {-1, -1, -1}, 0.0f, false, 0},
        {"every level timed, one star short", {3, 3, 2}, {40, 50, 60}, 8.0f / 9.0f, false, 2},
        {"every star won", {3, 3, 3}, {40, 50, 60}, 1.0f, true, 2},
        {"a time of 0 is no time", {3, 3, 3}, {40, 0, 60}, 1.0f, true, 1},
    };
    const char* ids[] = {"a", "b", "c"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        for (int i = 0; i < 3; ++i) {
            // The rows share one world, so each writes all three levels to replace the records of
            // the row before.
            Record(ids[i], c.Stars[i], c.Times[i]);
        }
        OpenPreparation();
        EXPECT_FLOAT_EQ(Screen<Engine::Image>("PreparationScreen/Progress").FillAmount(), c.Fill);
        EXPECT_EQ(Shown("PreparationScreen/FinishedText"), c.Finished);
        EXPECT_EQ(Shown("PreparationScreen/ProgressText"), !c.Finished);
        EXPECT_EQ(SelectedItem(), c.Preselected);
        EXPECT_EQ(preparation->SelectedLevel(), &Level(ids[c.Preselected]));
        Click("PreparationScreen/MenuBtn");
    }
}

TEST_F(PreparationScreenTest, SwitchingSeasonsHidesPlayThenShowsItForTheNewSeasonsPreselection) {
    OpenPreparation();
    // Discards the activations from opening, leaving those of the season click.
    Take();
    Click("PreparationScreen/SeasonSwitcher/NextBtn");
    // Both happen within the one click and in this order: the button goes off when the old
    // selection is dropped and on again once level d is preselected.
    EXPECT_THAT(Take(), ElementsAre("PlayBtn:OnDisable", "PlayBtn:OnEnable"));
    EXPECT_EQ(TextAt("PreparationScreen/SeasonSwitcher/Name"), "season.s2");
    EXPECT_THAT(ListedLevels(), ElementsAre(&Level("d")));
    EXPECT_EQ(SelectedItem(), 0);
    EXPECT_EQ(preparation->SelectedLevel(), &Level("d"));
}

TEST_F(PreparationScreenTest, PlayWithNoLevelSelectedOnlyHidesTheButton) {
    // Never shown, so no season was chosen and nothing is selected.
    preparation->PlayPress();
    // Checks the button's own switch. The screen above it was never shown, so a check through the
    // hierarchy would not prove that PlayPress turned the button off.
    EXPECT_FALSE(Screen<Engine::Transform>("PreparationScreen/PlayBtn").GetGameObject().ActiveSelf());
    EXPECT_EQ(GameManager::SelectedLevel(), nullptr);
    EXPECT_TRUE(manager->CanBeShown()) << "no loading screen asked for";
}

TEST_F(PreparationScreenTest, PlayStartsTheSelectedLevelWithTheChosenBus) {
    OpenPreparation();
    Click("PreparationScreen/BusSwitcher/NextBtn");
    Click("PreparationScreen/SeasonLevelList/Item2");
    Click("PreparationScreen/PlayBtn");
    EXPECT_EQ(GameManager::SelectedLevel(), &Level("c"));
    EXPECT_EQ(GameManager::SelectedBus, buses[1]);
    // The scene changes some frames after the click. StepUntil may also stop at its frame limit,
    // so the index is checked again below to fail the test in that case.
    StepUntil([this] { return world.Scenes().ActiveBuildIndex() == 2; });
    EXPECT_EQ(world.Scenes().ActiveBuildIndex(), 2) << "the level's scene, behind the loading screen";
}

TEST_F(PreparationScreenTest, TheMenuButtonAndBackReturnToTheMainMenuWhichAnnouncesItselfAgain) {
    int opened = 0;
    // The pair of this and 0 identifies the subscription for the removal at the end. The callback
    // refers to a local variable, so it must be removed before the test returns.
    Core::EventManager::UI::MainMenuOpened.SubscribeCallable(this, 0, [&opened] { ++opened; });
    const std::pair<const char*, std::function<void()>> ways[] = {
        {"menu button", [this] { Click("PreparationScreen/MenuBtn"); }},
        {"back", [this] { EXPECT_TRUE(preparation->OnBack()); }},
    };
    for (const auto& [name, goBack] : ways) {
        SCOPED_TRACE(name);
        OpenPreparation();
        // Reset after opening, so the count covers the way back alone.
        opened = 0;
        goBack();
        EXPECT_EQ(manager->ActiveScreen(), menu);
        EXPECT_TRUE(menu->IsVisible());
        EXPECT_FALSE(preparation->IsVisible());
        EXPECT_EQ(opened, 1);
    }
    Core::EventManager::UI::MainMenuOpened.UnsubscribeCallable(this, 0);
}

} // namespace
} // namespace UITest
