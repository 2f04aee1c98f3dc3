/*
 * Fills the season's level list directly, without opening the preparation screen, and checks its
 * items: order, names, reuse, and the texts made from records. An item no longer needed stays
 * among the list's children, switched off, and a later Populate takes it up again. Records have to
 * be stored before Populate for an item to show them. The two time formats are also tested on
 * their own with plain seconds.
 */
#include "ui/menu/MenuFixture.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace UITest {
namespace {

using ::testing::ElementsAre;
using UI::Menu::SeasonLevelListItem;

class SeasonLevelListTest : public MenuFixture {
protected:
    /// The names and levels of the list's item objects (all of them, in sibling order).
    std::vector<std::string> ItemObjects() const {
        std::vector<std::string> names;
        // Goes through the children rather than the active items, so the spare ones are seen too.
        // The Header has no item component and is skipped.
        for (const auto& child : list->GetGameObject().Children()) {
            if (auto* item = child->GetComponent<SeasonLevelListItem>()) {
                // An active item reads as "Item0=a"; a spare one gives its bare name, and its
                // level is not asked for.
                names.push_back(child->Name() + (child->ActiveSelf() ? "=" + item->Level()->SaveId() : ""));
            }
        }
        return names;
    }
};

TEST_F(SeasonLevelListTest, ItemsStandInLevelOrderUnderTheirNamesAndAreReusedWhenFilledAgain) {
    list->Populate({&Level("a"), &Level("b"), &Level("c")});
    EXPECT_THAT(ItemObjects(), ElementsAre("Item0=a", "Item1=b", "Item2=c"));

    list->Populate({&Level("d")});
    // Going from three levels to one leaves two spares, which stand before the active item among
    // the siblings.
    EXPECT_THAT(ItemObjects(), ElementsAre("KeptItem", "KeptItem", "Item0=d"));

    list->Populate({&Level("c"), &Level("b"), &Level("a")});
    EXPECT_THAT(ItemObjects(), ElementsAre("Item0=c", "Item1=b", "Item2=a")) << "no new item made";
    EXPECT_THAT(ListedLevels(), ElementsAre(&Level("c"), &Level("b"), &Level("a")));
    EXPECT_EQ(SelectedItem(), -1) << "taken again unmarked";
}

TEST_F(SeasonLevelListTest, AnItemShowsItsLevelsNameStarsAndBestTime) {
    Record("a", 2, 75);
    list->Populate({&Level("a"), &Level("b")});
    // Reads whether each star's image is enabled, from left to right; two stars give true, true,
    // false.
    const auto stars = [this](const std::string& item) {
        std::vector<bool> drawn;
        for (const char* star : {"Star0", "Star1", "Star2"}) {
            drawn.push_back(
                Screen<Engine::Image>("PreparationScreen/SeasonLevelList/" + item + "/Stars/" + star)
                    .Enabled());
        }
        return drawn;
    };
    EXPECT_EQ(TextAt("PreparationScreen/SeasonLevelList/Item0/Name"), "level.a");
    EXPECT_THAT(stars("Item0"), ElementsAre(true, true, false));
    // 75 seconds are 1 minute and 15 seconds.
    EXPECT_EQ(TextAt("PreparationScreen/SeasonLevelList/Item0/Time"), "01:15");
    EXPECT_THAT(stars("Item1"), ElementsAre(false, false, false));
    EXPECT_EQ(TextAt("PreparationScreen/SeasonLevelList/Item1/Time"), "--/--");
    EXPECT_EQ(TextAt("PreparationScreen/SeasonLevelList/Item0/Par"), "par 0:42");
    EXPECT_EQ(TextAt("PreparationScreen/SeasonLevelList/Item1/Par"), "") << "no par time";
}

TEST_F(SeasonLevelListTest, BestTimesReadAsMinutesAndSecondsOrDashesForNone) {
    // Minutes have at least two digits and are not turned into hours: 6000 / 60 gives "100:00".
    // Zero and below read as dashes.
    const std::pair<int, const char*> cases[] = {
        {75, "01:15"}, {59, "00:59"}, {6000, "100:00"}, {6001, "100:01"}, {0, "--/--"}, {-1, "--/--"},
    };
    for (const auto& [seconds, text] : cases) {
        EXPECT_EQ(SeasonLevelListItem::FormatBestTime(seconds), text) << seconds << " s";
    }
}

TEST_F(SeasonLevelListTest, ParTimesReadAsMinutesAndSecondsOrNothingForNone) {
    // Unlike best times, the minutes are not padded: 42 gives 0:42, and 725 = 12 * 60 + 5 gives
    // 12:05.
    const std::pair<int, const char*> cases[] = {
        {42, "par 0:42"}, {60, "par 1:00"}, {725, "par 12:05"}, {0, ""}, {-3, ""},
    };
    for (const auto& [seconds, text] : cases) {
        EXPECT_EQ(SeasonLevelListItem::FormatParTime(seconds), text) << seconds << " s";
    }
}

TEST_F(SeasonLevelListTest, CreationSwitchesOnTheBehavioursToEnable) {
    // The tree declares this text disabled, and no Populate is needed to switch it on.
    EXPECT_TRUE(Screen<Engine::Text>("PreparationScreen/SeasonLevelList/Header").Enabled());
}

} // namespace
} // namespace UITest
