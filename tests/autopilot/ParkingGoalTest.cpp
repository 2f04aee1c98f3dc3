// The autopilot's parking goal against hand-written poses, not against itself: a bus nose-deep in
// the bay counts as placed only while it points the bay's way, and an articulated bus only while
// its rear half does too.
#include "autopilot/Planner.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using Autopilot::ParkingGoal;
using Autopilot::PI;
using Autopilot::Pose;

constexpr double FRONT_POINT = 8.6;

double Degrees(double d) {
    return d * PI / 180.0;
}

/// A 3 × 2 m front zone centred at (0, 20), its depth along the bay's heading `heading`, with the
/// game's default tolerance (a dot product of 0.7: about 45.57 degrees).
ParkingGoal Bay(double heading) {
    ParkingGoal goal;
    goal.ZoneX = 0.0;
    goal.ZoneY = 20.0;
    goal.ZoneTheta = heading;
    goal.HalfWidth = 1.5;
    goal.HalfDepth = 1.0;
    goal.Heading = heading;
    goal.Tolerance = std::acos(0.7);
    return goal;
}

/// The rear-axle pose of a bus whose front point stands `across` metres to the side of the
/// zone's centre, heading `theta`.
Pose BusWithItsFrontAt(const ParkingGoal& goal, double across, double theta) {
    const double fx = goal.ZoneX + across * std::sin(goal.ZoneTheta);
    const double fy = goal.ZoneY - across * std::cos(goal.ZoneTheta);
    return {fx - FRONT_POINT * std::cos(theta), fy - FRONT_POINT * std::sin(theta), theta};
}

struct GoalCase {
    const char* Name;
    double BayDegrees;
    double BusDegrees;
    double Across;
    bool Met;
};

void PrintTo(const GoalCase& c, std::ostream* os) {
    *os << c.Name;
}

class ParkingGoalTest : public ::testing::TestWithParam<GoalCase> {};

TEST_P(ParkingGoalTest, TheFrontInTheZoneCountsOnlyPointingTheBaysWay) {
    const GoalCase& c = GetParam();
    const ParkingGoal goal = Bay(Degrees(c.BayDegrees));
    EXPECT_EQ(goal.IsMet(BusWithItsFrontAt(goal, c.Across, Degrees(c.BusDegrees)), FRONT_POINT), c.Met);
}

INSTANTIATE_TEST_SUITE_P(Poses, ParkingGoalTest,
                         ::testing::Values(GoalCase{"PointingTheBaysWay", 90.0, 90.0, 0.0, true},
                                           GoalCase{"FortyDegreesOff", 90.0, 130.0, 0.0, true},
                                           GoalCase{"JustInsideTheTolerance", 90.0, 90.0 - 45.4, 0.0, true},
                                           GoalCase{"JustOutsideTheTolerance", 90.0, 90.0 + 45.8, 0.0, false},
                                           GoalCase{"Sideways", 90.0, 0.0, 0.0, false},
                                           GoalCase{"Backwards", 90.0, -90.0, 0.0, false},
                                           GoalCase{"BackwardsTheOtherWayRound", 90.0, 270.0, 0.0, false},
                                           // Across the wrap of the angle: 170 and −175 degrees are 15 apart.
                                           GoalCase{"ABayNearlyWestAcrossTheWrap", 170.0, -175.0, 0.0, true},
                                           GoalCase{"ABayNearlyWestPointingEast", 170.0, -10.0, 0.0, false},
                                           GoalCase{"TheRightWayButTheFrontBesideTheZone", 90.0, 90.0, 1.6,
                                                    false}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(ParkingGoalMarginTest, TheAngleMarginNarrowsTheTolerance) {
    const ParkingGoal goal = Bay(Degrees(90.0));
    const Pose fortyOff = BusWithItsFrontAt(goal, 0.0, Degrees(130.0));
    EXPECT_TRUE(goal.IsMet(fortyOff, FRONT_POINT));
    EXPECT_FALSE(goal.IsMet(fortyOff, FRONT_POINT, 0.0, 0.35));
}

TEST(ParkingGoalRearTest, BothHalvesOfTheArticulatedBusMustPointTheBaysWay) {
    struct Case {
        const char* Name;
        double FrontDegrees; // off the bay's heading
        double HingeDegrees; // the front's heading less the rear's
        bool Placed;
    };
    const Case cases[] = {
        {"both halves lined up", 0.0, 0.0, true},
        {"a slight bend, the rear nearly straight", 5.0, 10.0, true},
        {"the front in line, the rear folded out", 0.0, 40.0, false},
        {"the front turned, the rear in line", -20.0, -20.0, true},
        {"the front in line, the rear across", 0.0, -90.0, false},
        {"the rear in line, the front sideways", 90.0, 90.0, false},
        {"both halves backwards", 180.0, 0.0, false},
    };
    const ParkingGoal goal = Bay(Degrees(90.0));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const Pose front = BusWithItsFrontAt(goal, 0.0, Degrees(90.0 + c.FrontDegrees));
        const double hinge = Degrees(c.HingeDegrees);
        EXPECT_EQ(goal.IsMet(front, FRONT_POINT) && goal.RearIsLinedUp(front, hinge), c.Placed);
    }
}

} // namespace
