/*
 * Checks the shortest curve path between two poses, forwards and backwards pieces included, both
 * by driving it and by reading its pieces. ShortestCurvePath picks the path, and SampleCurvePath
 * turns it into poses that are compared with the goal. Both calls must get the same radius, or the
 * sampled arcs would bend differently from the planned ones.
 */
#include "autopilot/ReedsShepp.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace Autopilot {
namespace {

// Takes the last sample as the end, so the goal checks also need sampling to reach the path's very
// end, not just the last whole 0.1 step. No samples means the bus stays at the start.
Pose EndOf(const Pose& from, const CurvePath& path, double radius) {
    std::vector<CurveSample> samples;
    SampleCurvePath(from, path, radius, 0.1, samples);
    return samples.empty() ? from : samples.back().At;
}

TEST(ReedsSheppTest, EveryPathEndsAtItsGoalAndIsNoShorterThanTheStraightLine) {
    const Pose from{3.0, -2.0, 0.4};
    const Pose goals[] = {
        {20.0, -2.0, 0.4}, {-15.0, 1.0, 0.4},  {3.0, 8.0, 0.4},   {3.0, -2.0, PI},     {5.0, 1.0, -1.2},
        {-4.0, -9.0, 2.5}, {30.0, 25.0, -3.0}, {3.5, -1.8, 0.45}, {0.0, 0.0, -PI / 2}, {12.0, -14.0, 1.0},
    };
    const double radius = 10.7;
    for (const Pose& goal : goals) {
        auto path = ShortestCurvePath(from, goal, radius);
        ASSERT_TRUE(path) << goal.X << "," << goal.Y << "," << goal.Theta;
        Pose end = EndOf(from, *path, radius);
        EXPECT_NEAR(end.X, goal.X, 1e-4);
        EXPECT_NEAR(end.Y, goal.Y, 1e-4);
        // Wrapped, since headings a full turn apart are equal: 3.283 against -3.0 differs by about
        // 2π, which wraps to nearly 0.
        EXPECT_NEAR(WrapAngle(end.Theta - goal.Theta), 0.0, 1e-5);
        EXPECT_GE(path->Length() + 1e-6, std::hypot(goal.X - from.X, goal.Y - from.Y));
    }
}

TEST(ReedsSheppTest, AGoalStraightBehindIsOneBackwardStraight) {
    auto path = ShortestCurvePath({0.0, 0.0, PI / 2}, {0.0, -26.5, PI / 2}, 10.7);
    ASSERT_TRUE(path);
    EXPECT_NEAR(path->Length(), 26.5, 1e-6);
    std::vector<CurveSample> samples;
    SampleCurvePath({0.0, 0.0, PI / 2}, *path, 10.7, 0.1, samples);
    for (const CurveSample& s : samples) {
        EXPECT_EQ(s.Direction, -1);
        EXPECT_NEAR(s.At.X, 0.0, 1e-9);
    }
}

TEST(ReedsSheppTest, ASidewaysShiftNeedsACuspOrTwo) {
    // One bus width to the side: no forward-only path this short exists, so the shortest one
    // mixes directions and is still far shorter than a loop around.
    auto path = ShortestCurvePath({0.0, 0.0, 0.0}, {0.0, 3.0, 0.0}, 10.0);
    ASSERT_TRUE(path);
    bool forward = false, backward = false;
    for (int i = 0; i < path->Count; ++i) {
        // A piece's sign is its direction; the 1e-9 threshold keeps rounding leftovers from
        // counting as a move.
        forward = forward || path->Pieces[static_cast<size_t>(i)].Length > 1e-9;
        backward = backward || path->Pieces[static_cast<size_t>(i)].Length < -1e-9;
    }
    EXPECT_TRUE(forward && backward);
    // One full circle at this radius, about 62.8.
    EXPECT_LT(path->Length(), 2.0 * PI * 10.0);
}

TEST(ReedsSheppTest, NoPathForAnUnusableRadius) {
    EXPECT_FALSE(ShortestCurvePath({}, {5.0, 0.0, 0.0}, 0.0));
    EXPECT_FALSE(ShortestCurvePath({}, {5.0, 0.0, 0.0}, -1.0));
}

} // namespace
} // namespace Autopilot
