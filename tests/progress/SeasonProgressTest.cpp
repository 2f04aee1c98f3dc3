/*
 * Checks the summary computed from a season's level records: stars won out of three per level, the
 * filled fraction, whether the season is finished, and which level is preselected. Each table row
 * supplies the records and the expected results to one shared test body.
 */
#include "progress/SeasonProgress.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using Data::LevelRecords;
using Data::SeasonProgress;

struct ProgressCase {
    const char* Name;
    std::vector<LevelRecords> Levels; // stars, best time
    int Stars;
    float Fill;
    bool Finished;
    // The index of the first level without a time above zero, or the last level when all are
    // timed; a season without levels has none.
    std::optional<size_t> Preselected;
};

void PrintTo(const ProgressCase& c, std::ostream* os) {
    *os << c.Name;
}

class SeasonProgressTest : public ::testing::TestWithParam<ProgressCase> {};

TEST_P(SeasonProgressTest, TheStarsWonAndTheLevelToGoOnFromFollowTheRecords) {
    const ProgressCase& c = GetParam();
    const SeasonProgress progress = SeasonProgress::Of(c.Levels);
    EXPECT_EQ(progress.Stars, c.Stars);
    EXPECT_EQ(progress.MaxStars, 3 * static_cast<int>(c.Levels.size()));
    EXPECT_FLOAT_EQ(progress.Fill(), c.Fill);
    EXPECT_EQ(progress.Finished(), c.Finished);
    EXPECT_EQ(progress.Preselected, c.Preselected);
}

// Finished depends on stars, not times: 8 of 9 with all levels timed is unfinished, while an empty
// season counts as finished with a fill of 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, SeasonProgressTest,
    ::testing::Values(
        ProgressCase{"NothingWon", {{0, -1}, {0, -1}, {0, -1}}, 0, 0.0f, false, 0},
        ProgressCase{
            "TheFirstUntimedLevelInTheMiddle", {{3, 40}, {1, -1}, {0, -1}}, 4, 4.0f / 9.0f, false, 1},
        ProgressCase{"ATimeOfZeroIsNoTime", {{3, 40}, {3, 0}, {3, 60}}, 9, 1.0f, true, 1},
        ProgressCase{"EveryLevelTimedOneStarShort", {{3, 40}, {3, 50}, {2, 60}}, 8, 8.0f / 9.0f, false, 2},
        ProgressCase{"EveryStarWon", {{3, 40}, {3, 50}, {3, 60}}, 9, 1.0f, true, 2},
        ProgressCase{"OneLevelTimed", {{1, 12}}, 1, 1.0f / 3.0f, false, 0},
        ProgressCase{"NoLevels", {}, 0, 0.0f, true, std::nullopt}),
    [](const auto& info) { return std::string(info.param.Name); });

} // namespace
