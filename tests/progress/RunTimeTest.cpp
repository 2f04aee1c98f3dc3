#include "progress/RunTime.hpp"

#include "harness/TempDir.hpp"
#include "progress/replays/ReplayStore.hpp"

#include <gtest/gtest.h>

namespace {

TEST(RunTimeTest, AWinReplacesTheKeptRunOnlyWhenFasterToTheMillisecond) {
    struct Case {
        double Win;
        std::optional<double> Kept;
        bool Replaces;
    };
    const Case cases[] = {
        {12.345, std::nullopt, true}, {12.344, 12.345, true},
        {12.345, 12.345, false},  // a tie keeps the older run
        {12.3446, 12.345, false}, // a fraction of a millisecond faster is a tie
        {12.3444, 12.345, true},  // ...but not when it rounds to the millisecond before
        {12.3454, 12.345, false},     {12.346, 12.345, false},
        {12.3449999f, 12.345, false}, // the ghost's float time against the replay's written one
        {0.0, 0.001, true},
    };
    for (const Case& c : cases) {
        const std::string which =
            std::to_string(c.Win) + " against " + (c.Kept ? std::to_string(*c.Kept) : std::string("none"));
        EXPECT_EQ(Data::BeatsKeptRun(c.Win, c.Kept), c.Replaces) << which;

        // The replay store keeps its replay by the same rule.
        Testing::TempDir dir;
        Data::ReplayStore store(dir.Path());
        if (c.Kept) {
            Data::ReplayHeader header;
            header.Level = "s1-02";
            header.Build = "test";
            header.Time = *c.Kept;
            ASSERT_EQ(store.Write("s1-02", 0, Data::ReplayText(header, 3, {}, *c.Kept)), "");
            ASSERT_TRUE(store.Kept("s1-02", 0)) << which;
        }
        EXPECT_EQ(store.IsBetter("s1-02", 0, c.Win), c.Replaces) << which;
    }
}

} // namespace
