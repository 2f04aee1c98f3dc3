/*
 * Checks a container that holds at most one value of each type: Get makes the value on first use
 * and returns that same one afterwards, while Find only looks and gives null if there is none. The
 * second test observes the container's destruction from within, through a value that queries its
 * own owner as it goes.
 */
#include "platform/engine/LocalSlots.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Engine {
namespace {

struct Counter {
    int Value = 0;
};
struct Name {
    std::string Text;
};

/// Records, as it goes, which kinds its owner still finds.
struct Witness {
    LocalSlots* Owner = nullptr;
    std::vector<std::string>* Log = nullptr;
    // This runs while the owner is itself being destroyed, so Find has to keep working in the
    // middle of that.
    ~Witness() {
        if (Owner && Log) {
            Log->push_back(std::string("counter ") + (Owner->Find<Counter>() ? "kept" : "gone") + ", name " +
                           (Owner->Find<Name>() ? "kept" : "gone"));
        }
    }
};

TEST(LocalSlotsTest, EachOwnerKeepsItsOwnValueOfEachTypeAtOneAddress) {
    LocalSlots a;
    LocalSlots b;
    EXPECT_EQ(a.Find<Counter>(), nullptr);
    a.Get<Counter>().Value = 3;
    EXPECT_EQ(b.Find<Counter>(), nullptr);
    b.Get<Name>().Text = "b";
    b.Get<Counter>().Value = 7;
    Counter* kept = a.Find<Counter>();
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept, &a.Get<Counter>());
    EXPECT_EQ(kept->Value, 3);
    EXPECT_EQ(b.Find<Counter>()->Value, 7);
    EXPECT_EQ(a.Find<Name>(), nullptr);
    EXPECT_EQ(b.Find<Name>()->Text, "b");
}

TEST(LocalSlotsTest, ValuesGoNewestFirstAndAGoneValueIsNoLongerFound) {
    std::vector<std::string> log;
    {
        // The inner scope ends the slots while the log is still there to be read.
        LocalSlots slots;
        slots.Get<Counter>();
        Witness& witness = slots.Get<Witness>();
        witness.Owner = &slots;
        witness.Log = &log;
        slots.Get<Name>();
    }
    // The name, made after the witness, went before it; the counter, made before, is still there.
    EXPECT_EQ(log, std::vector<std::string>{"counter kept, name gone"});
}

} // namespace
} // namespace Engine
