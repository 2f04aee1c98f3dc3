/*
 * Drives the bus switcher with presses in both directions and checks its index, texts, arrows and
 * ItemSelected event after each case. The fixture records the raised buses in selected. Every case
 * clears that list and then calls Populate, which raises the event once itself.
 */
#include "ui/menu/MenuFixture.hpp"

#include <gtest/gtest.h>

namespace UITest {
namespace {

class ArraySwitcherTest : public MenuFixture {
protected:
    void SetUp() override {
        switcher = &Screen<UI::Helpers::BusSwitcher>("PreparationScreen/BusSwitcher");
        switcher->ItemSelected.SubscribeCallable(this, 0,
                                                 [this](Data::BusData* bus) { selected.push_back(bus); });
    }
    // Removed under the same owner and key as in SetUp, because the callback writes into this
    // fixture's list.
    void TearDown() override { switcher->ItemSelected.UnsubscribeCallable(this, 0); }

    bool ArrowShown(const char* arrow) const {
        return Screen<Engine::Transform>(std::string("PreparationScreen/BusSwitcher/") + arrow)
            .GetGameObject()
            .ActiveSelf();
    }

    UI::Helpers::BusSwitcher* switcher = nullptr;
    std::vector<Data::BusData*> selected;
};

TEST_F(ArraySwitcherTest, StepsWithoutWrappingAndShowsOnlyTheArrowsThatLeadSomewhere) {
    struct Case {
        const char* Name;
        size_t Count;
        const char* Presses; // n: next, p: previous (pressed directly, even where hidden)
        int Index;
        size_t Raised; // ItemSelected, counting the one of Populate
        bool Prev;
        bool Next;
    };
    // A press that can't move raises nothing. For "nnn", Populate raises once and two presses
    // move, giving 3 events and index 2; for "nnp" all three presses move, giving 4 events and
    // index 1.
    const Case cases[] = {
        {"one item", 1, "", 0, 1, false, false},
        {"one item, pressed both ways", 1, "np", 0, 1, false, false},
        {"first of three", 3, "", 0, 1, false, true},
        {"middle of three", 3, "n", 1, 2, true, true},
        {"last of three", 3, "nn", 2, 3, true, false},
        {"past the last", 3, "nnn", 2, 3, true, false},
        {"back from the last", 3, "nnp", 1, 4, true, true},
        {"before the first", 3, "p", 0, 1, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        std::vector<Data::BusData*> items;
        for (size_t i = 0; i < c.Count; ++i) {
            // Wraps around the available buses, so a case may ask for more items than there are
            // buses; a bus then appears more than once.
            items.push_back(buses[i % buses.size()]);
        }
        selected.clear();
        switcher->Populate(items);
        for (const char* press = c.Presses; *press; ++press) {
            if (*press == 'n') {
                switcher->NextPressed();
            } else {
                switcher->PrevPressed();
            }
        }
        Data::BusData* current = items[static_cast<size_t>(c.Index)];
        EXPECT_EQ(switcher->CurrentIndex(), c.Index);
        // The text counts from 1, while the index counts from 0.
        EXPECT_EQ(TextAt("PreparationScreen/BusSwitcher/Index"), std::to_string(c.Index + 1));
        EXPECT_EQ(TextAt("PreparationScreen/BusSwitcher/Name"), current->Name());
        ASSERT_EQ(selected.size(), c.Raised);
        EXPECT_EQ(selected.back(), current);
        EXPECT_EQ(ArrowShown("PrevBtn"), c.Prev);
        EXPECT_EQ(ArrowShown("NextBtn"), c.Next);
    }
}

} // namespace
} // namespace UITest
