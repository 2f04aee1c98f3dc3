#include "autopilot/CollisionMap.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace Autopilot {
namespace {

/// A small lot: a long wall, parked cars square and askew, cones, and a three-cornered kerb.
std::vector<Obstacle> SmallLot() {
    std::vector<Obstacle> lot = {
        Obstacle::Box(10.0, -0.25, 0.0, 0.5, 40.0), Obstacle::Box(4.0, 8.0, 0.0, 1.9, 4.6),
        Obstacle::Box(9.0, 8.5, 0.4, 1.9, 4.6),     Obstacle::Box(16.0, 14.0, -1.1, 2.5, 6.0),
        Obstacle::Circle(2.0, 15.0, 0.3),           Obstacle::Circle(22.0, 5.0, 0.3)};
    Obstacle kerb;
    kerb.PointCount = 3;
    kerb.Points = {24.0, 12.0, 28.0, 12.5, 25.0, 16.0};
    lot.push_back(kerb);
    return lot;
}

// The cheaper ways of asking (the obstacles gathered round a stretch of the way, the few a swept
// outline may touch) must answer exactly as the whole map does, touching included.
TEST(CollisionMapTest, TheNeighbourhoodsAnswerAsTheWholeMapDoes) {
    CollisionMap map(SmallLot());
    const Footprint bus = Footprint{-3.4, 8.6, 1.275}.Grown(0.2);
    const double reach = std::hypot(bus.Front, bus.HalfWidth);
    std::mt19937 random(7);
    std::uniform_real_distribution<double> x(-5.0, 30.0), y(-4.0, 22.0), theta(-PI, PI), shift(-0.5, 0.5);
    int hits = 0, clear = 0;
    std::vector<int> near, touching;
    for (int i = 0; i < 4000; ++i) {
        const Pose around{x(random), y(random), theta(random)};
        // Everything within a metre and a half of `around`, as the search gathers it.
        const double r = reach + 1.5;
        map.Gather(around.X - r, around.Y - r, around.X + r, around.Y + r, near);
        map.Touching(near, bus.Grown(1.5), around, std::cos(around.Theta), std::sin(around.Theta), touching);
        // Moved and turned so that no point of the outline goes further than that metre and a half.
        const Pose at{around.X + shift(random), around.Y + shift(random), around.Theta + 0.1 * shift(random)};
        const double c = std::cos(at.Theta), s = std::sin(at.Theta);
        const bool expected = map.Hits(bus, at);
        ASSERT_EQ(map.HitsAmong(near, bus, at, c, s), expected) << i;
        ASSERT_EQ(map.HitsAmong(touching, bus, at, c, s), expected) << i;
        (expected ? hits : clear)++;
    }
    // The poses tried both ways, plenty of each.
    EXPECT_GT(hits, 500);
    EXPECT_GT(clear, 500);
}

TEST(CollisionMapTest, TouchingCountsAndAHairApartDoesNot) {
    // A car whose side lies `gap` metres beyond the bus's left side (the bus heads along +x); the
    // sizes are exact in binary, so touching is touching.
    struct Case {
        double Gap;
        bool Hits;
    };
    const Case cases[] = {
        {-0.0625, true}, {0.0, true}, {1.0 / 65536.0, false}, {1.0 / 1024.0, false}, {0.5, false}};
    const Footprint bus{-3.5, 8.5, 1.25};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Gap);
        const double carY = 1.25 + c.Gap + 1.0;
        CollisionMap map({Obstacle::Box(2.0, carY, 0.0, 2.0, 4.0)});
        std::vector<int> near;
        map.Gather(-20.0, -20.0, 20.0, 20.0, near);
        EXPECT_EQ(map.Hits(bus, {0.0, 0.0, 0.0}), c.Hits);
        EXPECT_EQ(map.HitsAmong(near, bus, {0.0, 0.0, 0.0}, 1.0, 0.0), c.Hits);
        // A cone as far off the bus's front, and a disc as far off the car's end.
        CollisionMap cone({Obstacle::Circle(8.5 + 0.25 + c.Gap, 0.0, 0.25)});
        EXPECT_EQ(cone.Hits(bus, {0.0, 0.0, 0.0}), c.Hits);
        EXPECT_EQ(map.HitsCircle(4.0 + 0.5 + c.Gap, carY, 0.5), c.Hits);
    }
}

// Driving on with the heading's cosine and sine at hand gives the very pose Advance gives, and
// those of the heading reached, bit for bit: the search's results may not move by a hair.
TEST(PoseTest, AdvanceWithGivesAdvancesPoseBitForBit) {
    struct Case {
        double Theta, Curvature, Length;
    };
    const Case cases[] = {{0.3, 0.0, 1.2},    {0.3, 1.0 / 12.0, -0.7}, {3.1, 0.08, 0.9},   {-3.1, 0.08, -0.9},
                          {-3.1, -0.08, 1.1}, {PI, 0.05, 0.3},         {-1.0, 1e-10, 5.0}, {2.0, -0.2, 40.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.Theta << " " << c.Curvature << " " << c.Length);
        const Pose from{12.5, -3.25, c.Theta};
        double cosTo = 0.0, sinTo = 0.0;
        Pose with = AdvanceWith(from, std::cos(from.Theta), std::sin(from.Theta), c.Curvature, c.Length,
                                cosTo, sinTo);
        Pose plain = Advance(from, c.Curvature, c.Length);
        EXPECT_EQ(with.X, plain.X);
        EXPECT_EQ(with.Y, plain.Y);
        EXPECT_EQ(with.Theta, plain.Theta);
        EXPECT_EQ(cosTo, std::cos(plain.Theta));
        EXPECT_EQ(sinTo, std::sin(plain.Theta));
    }
}

} // namespace
} // namespace Autopilot
