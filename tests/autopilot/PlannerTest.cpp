#include "autopilot/Planner.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace Autopilot {
namespace {

/// A city bus: 12 m long on a 5.9 m wheelbase, the rear axle 2.6 m behind its middle.
BusShape CityBus() {
    BusShape bus;
    bus.Outline = {-3.4, 8.6, 1.275};
    bus.FrontPoint = 8.6;
    bus.MaxCurvature = std::tan(28.5 * PI / 180.0) / 5.9;
    return bus;
}

/// A bay 4 m wide facing `heading`, its 3 × 3 m front zone centred at (x, y).
ParkingGoal Bay(double x, double y, double heading) {
    ParkingGoal goal;
    goal.ZoneX = x;
    goal.ZoneY = y;
    goal.ZoneTheta = heading;
    goal.Heading = heading;
    goal.HalfWidth = 1.5;
    goal.HalfDepth = 1.5;
    goal.Tolerance = std::acos(0.7);
    return goal;
}

std::vector<Obstacle> Walls(double x0, double y0, double x1, double y1) {
    return {Obstacle::Box((x0 + x1) / 2, y0 - 0.25, 0.0, 0.5, x1 - x0 + 1.0),
            Obstacle::Box((x0 + x1) / 2, y1 + 0.25, 0.0, 0.5, x1 - x0 + 1.0),
            Obstacle::Box(x0 - 0.25, (y0 + y1) / 2, 0.0, y1 - y0 + 1.0, 0.5),
            Obstacle::Box(x1 + 0.25, (y0 + y1) / 2, 0.0, y1 - y0 + 1.0, 0.5)};
}

/// A lot with a bay at its far right corner between two parked cars, reached by a right turn
/// after a pair of cones; the bus starts at the bottom heading up.
struct TurnLot {
    std::vector<Obstacle> Obstacles;
    ParkingGoal Goal = Bay(101.5, 32.0, 0.0);
    Pose Start{80.0, -0.6, PI / 2};

    TurnLot() {
        Obstacles = Walls(73.0, -6.0, 105.0, 46.0);
        Obstacles.push_back(Obstacle::Box(96.0, 36.6, 0.0, 1.9, 4.6));
        Obstacles.push_back(Obstacle::Box(96.0, 27.4, 0.0, 1.9, 4.6));
        for (double x : {76.8, 83.2}) {
            for (double y : {10.0, 16.0}) {
                Obstacles.push_back(Obstacle::Circle(x, y, 0.3));
            }
        }
    }
};

void ExpectClearAndParked(const Plan& plan, const PlanRequest& request, const CollisionMap& map) {
    ASSERT_TRUE(plan.Found()) << OutcomeText(plan.Result);
    ASSERT_FALSE(plan.Points.empty());
    Footprint outline = request.Bus.Outline.Grown(request.Margin);
    Pose previous = request.Start;
    for (const PathPoint& p : plan.Points) {
        ASSERT_FALSE(map.Hits(outline, p.At)) << "at " << p.At.X << ", " << p.At.Y;
        // No jumps: the path is drivable point after point.
        ASSERT_LT(std::hypot(p.At.X - previous.X, p.At.Y - previous.Y), PATH_STEP * 1.5);
        previous = p.At;
    }
    EXPECT_TRUE(request.Goal.IsMet(plan.Points.back().At, request.Bus.FrontPoint, 0.4));
}

TEST(PlannerTest, TurnsIntoABayBetweenParkedCars) {
    TurnLot lot;
    PlanRequest request;
    request.Start = lot.Start;
    request.Goal = lot.Goal;
    request.Bus = CityBus();
    CollisionMap map(lot.Obstacles);
    Plan plan = PlanParking(request, map);
    ExpectClearAndParked(plan, request, map);
    EXPECT_LE(plan.Cusps, 2);
}

/// A coach: 15 m long on a 7.4 m wheelbase.
BusShape Coach() {
    BusShape bus;
    bus.Outline = {-4.9, 10.1, 1.275};
    bus.FrontPoint = 10.1;
    bus.MaxCurvature = std::tan(28.5 * PI / 180.0) / 7.4;
    return bus;
}

/// A corridor 12 m wide with a bay at its closed end that must be reversed into: the bay's
/// front zone is 3 m deep, 14 m from the end wall, so a 15 m coach only fits nose-deep.
struct ReverseLot {
    std::vector<Obstacle> Obstacles = Walls(-6.0, 21.0, 6.0, 71.0);
    ParkingGoal Goal = Bay(0.0, 35.5, PI / 2);
    Pose Start{0.0, 59.4, PI / 2};
};

TEST(PlannerTest, ReversesALongBusNoseDeepIntoABayAgainstTheEndWall) {
    ReverseLot lot;
    PlanRequest request;
    request.Start = lot.Start;
    request.Goal = lot.Goal;
    request.Bus = Coach();
    CollisionMap map(lot.Obstacles);
    Plan plan = PlanParking(request, map);
    ExpectClearAndParked(plan, request, map);
    EXPECT_EQ(plan.Points.back().Direction, -1);
}

// The menu's demo plans with a heavier heuristic: still a clear way into the bay, found with no
// more of the search than the cheapest way takes, on a lot that turns in and one that reverses in.
TEST(PlannerTest, AHeavierHeuristicStillParksWithLessSearch) {
    TurnLot turn;
    ReverseLot reverse;
    struct Case {
        const char* Name;
        std::vector<Obstacle> Obstacles;
        ParkingGoal Goal;
        Pose Start;
        BusShape Bus;
    };
    for (const Case& c : {Case{"turn", turn.Obstacles, turn.Goal, turn.Start, CityBus()},
                          Case{"reverse", reverse.Obstacles, reverse.Goal, reverse.Start, Coach()}}) {
        SCOPED_TRACE(c.Name);
        PlanRequest request;
        request.Start = c.Start;
        request.Goal = c.Goal;
        request.Bus = c.Bus;
        CollisionMap map(c.Obstacles);
        Plan cheapest = PlanParking(request, map);
        request.HeuristicWeight = 1.5;
        Plan weighted = PlanParking(request, map);
        ExpectClearAndParked(weighted, request, map);
        EXPECT_LE(weighted.Expansions, cheapest.Expansions);
    }
}

TEST(PlannerTest, TheSameRequestGivesTheSamePlan) {
    TurnLot lot;
    PlanRequest request;
    request.Start = lot.Start;
    request.Goal = lot.Goal;
    request.Bus = Coach();
    CollisionMap map(lot.Obstacles);
    Plan first = PlanParking(request, map);
    Plan second = PlanParking(request, CollisionMap(lot.Obstacles));
    ASSERT_TRUE(first.Found());
    ASSERT_EQ(first.Points.size(), second.Points.size());
    for (size_t i = 0; i < first.Points.size(); ++i) {
        EXPECT_EQ(first.Points[i].At.X, second.Points[i].At.X);
        EXPECT_EQ(first.Points[i].At.Y, second.Points[i].At.Y);
        EXPECT_EQ(first.Points[i].At.Theta, second.Points[i].At.Theta);
        EXPECT_EQ(first.Points[i].Direction, second.Points[i].Direction);
    }
}

TEST(PlannerTest, ABayWithNoWayInEndsTheSearchWithAReason) {
    struct Case {
        const char* Name;
        std::vector<Obstacle> Extra;
        Pose Start;
        int Budget;
        Plan::Outcome Expected;
    };
    ReverseLot lot;
    const Case cases[] = {
        // A wall across the corridor between the bus and the bay.
        {"walled off", {Obstacle::Box(0.0, 45.0, 0.0, 0.5, 12.0)}, lot.Start, 120000, Plan::Outcome::NoWay},
        // A block filling the bay: nowhere in the zone holds the bus.
        {"bay filled", {Obstacle::Box(0.0, 30.0, 0.0, 6.0, 4.0)}, lot.Start, 120000, Plan::Outcome::NoWay},
        // The bus starts inside a wall.
        {"start blocked", {}, Pose{5.5, 59.4, PI / 2}, 120000, Plan::Outcome::StartBlocked},
        // A way exists, but not within so few states.
        {"tiny budget", {Obstacle::Box(-3.0, 45.0, 0.0, 0.5, 6.0)}, lot.Start, 5, Plan::Outcome::OutOfBudget},
    };
    for (const Case& c : cases) {
        std::vector<Obstacle> obstacles = lot.Obstacles;
        obstacles.insert(obstacles.end(), c.Extra.begin(), c.Extra.end());
        PlanRequest request;
        request.Start = c.Start;
        request.Goal = lot.Goal;
        request.Bus = CityBus();
        request.MaxExpansions = c.Budget;
        Plan plan = PlanParking(request, CollisionMap(obstacles));
        EXPECT_EQ(plan.Result, c.Expected) << c.Name << ": " << OutcomeText(plan.Result);
        EXPECT_LE(plan.Expansions, c.Budget) << c.Name;
    }
}

} // namespace
} // namespace Autopilot

namespace Autopilot {
namespace {

/// The articulated bus: a 10.8 m front on a 5.8 m wheelbase, hinged 3.1 m behind its rear
/// axle, and a 6.6 m rear whose axle is 4.8 m behind the hinge; in reverse it turns with two
/// thirds of what its front's wheelbase gives.
BusShape ArticulatedBus() {
    BusShape bus;
    bus.Outline = {-2.8, 8.0, 1.275};
    bus.FrontPoint = 8.0;
    bus.MaxCurvature = std::tan(32.0 * 0.85 * PI / 180.0) / 5.8;
    bus.ReverseTurn = 0.67;
    TrailerShape rear;
    rear.HingeBehind = 3.1;
    rear.AxleBehind = 4.8;
    rear.Outline = {-2.1, 4.5, 1.275};
    rear.MaxHinge = 50.0 * PI / 180.0;
    rear.ReverseStraightening = 1.5;
    bus.Trailer = rear;
    return bus;
}

TEST(TrailerModelTest, TheHingeFollowsTheFrontForwardAndStraightensInReverse) {
    TrailerShape rear = ArticulatedBus().Trailer.value();
    auto drive = [&](double hinge, double curvature, double metres) {
        for (double s = 0.0; s < std::abs(metres); s += PATH_STEP) {
            hinge = rear.Advance(hinge, curvature, std::copysign(PATH_STEP, metres));
        }
        return hinge;
    };
    // On a circle the rear settles where its axle rolls without slipping: sin φ = κ (b + a cos φ).
    double kappa = 0.08;
    double settled = drive(0.0, kappa, 80.0);
    EXPECT_NEAR(std::sin(settled), kappa * (rear.AxleBehind + rear.HingeBehind * std::cos(settled)), 1e-3);
    EXPECT_GT(settled, 0.0); // a left turn leaves the rear right of the front
    // Straight ahead it lines up again within a few of its lengths; backing up, the servo
    // pulls it straight sooner.
    EXPECT_LT(std::abs(drive(settled, 0.0, 20.0)), 0.05);
    EXPECT_LT(std::abs(drive(settled, 0.0, -3.0)), 0.05);
    // It never folds past its limit.
    EXPECT_LE(drive(0.0, 0.5, 50.0), rear.MaxHinge);
    // The rear axle sits behind the hinge along the rear's own heading.
    Pose axle = rear.RearAxle({0.0, 0.0, PI / 2}, 0.3);
    EXPECT_NEAR(axle.Theta, PI / 2 - 0.3, 1e-9);
    EXPECT_NEAR(std::hypot(axle.X, axle.Y + 3.1), 4.8, 1e-9);
}

TEST(TrailerModelTest, TheArticulatedBusIsPlannedIntoTheBayWithItsRearLinedUp) {
    struct Case {
        const char* Name;
        Pose Start;
        double Hinge;
    };
    TurnLot lot;
    const Case cases[] = {
        {"straight at the spawn", {80.0, -0.6, PI / 2}, 0.0},
        {"the rear swung out to the right", {80.0, 2.0, PI / 2}, 0.5},
        {"heading across the lot, folded", {86.0, 8.0, PI / 3}, -0.4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        PlanRequest request;
        request.Start = c.Start;
        request.StartHinge = c.Hinge;
        request.Goal = lot.Goal;
        request.Bus = ArticulatedBus();
        std::vector<Obstacle> obstacles = lot.Obstacles;
        // A longer lot below the start, with room for the rear.
        obstacles.erase(obstacles.begin());
        obstacles.push_back(Obstacle::Box(89.0, -14.25, 0.0, 0.5, 33.0));
        CollisionMap map(obstacles);
        Plan plan = PlanParking(request, map);
        ASSERT_TRUE(plan.Found()) << OutcomeText(plan.Result);
        const TrailerShape& rear = *request.Bus.Trailer;
        Footprint rearOutline = rear.Outline.Grown(request.Margin);
        for (const PathPoint& p : plan.Points) {
            ASSERT_FALSE(map.Hits(rearOutline, rear.RearAxle(p.At, p.Hinge)))
                << "rear at " << p.At.X << ", " << p.At.Y << ", hinge " << p.Hinge;
            // Backing up it turns no tighter than it can in reverse.
            ASSERT_LE(std::abs(p.Curvature), request.Bus.CurvatureLimit(p.Direction) + 1e-9)
                << "at " << p.At.X << ", " << p.At.Y << ", going " << p.Direction;
        }
        const PathPoint& end = plan.Points.back();
        EXPECT_TRUE(request.Goal.IsMet(end.At, request.Bus.FrontPoint, 0.4));
        EXPECT_TRUE(request.Goal.RearIsLinedUp(end.At, end.Hinge));
    }
}

// A tight bay backed into between two parked cars, its neighbours 5.4 m apart: the 18 m bus
// must come in straight over its whole length. The search's lower bound of the way left is far
// below that way, so the way is found long before it is proven the cheapest.
TEST(TrailerModelTest, TheArticulatedBusBacksStraightIntoATightBayBetweenParkedCars) {
    PlanRequest request;
    request.Start = {9.0, 4.4, PI / 2};
    request.Goal.ZoneX = -3.15;
    request.Goal.ZoneY = 40.0;
    request.Goal.HalfWidth = 0.6;
    request.Goal.HalfDepth = 0.85;
    request.Goal.Tolerance = std::acos(0.99);
    request.Bus = ArticulatedBus();
    std::vector<Obstacle> obstacles = Walls(-23.0, -7.0, 20.0, 64.0);
    for (double y : {36.35, 43.65}) {
        obstacles.push_back(Obstacle::Box(-6.0, y, 0.0, 1.9, 4.6));
    }
    CollisionMap map(obstacles);
    Plan plan = PlanParking(request, map);
    ASSERT_TRUE(plan.Found()) << OutcomeText(plan.Result);
    const TrailerShape& rear = *request.Bus.Trailer;
    Footprint outline = request.Bus.Outline.Grown(request.Margin);
    Footprint rearOutline = rear.Outline.Grown(request.Margin);
    for (const PathPoint& p : plan.Points) {
        ASSERT_FALSE(map.Hits(outline, p.At)) << "front at " << p.At.X << ", " << p.At.Y;
        ASSERT_FALSE(map.Hits(rearOutline, rear.RearAxle(p.At, p.Hinge)))
            << "rear at " << p.At.X << ", " << p.At.Y << ", hinge " << p.Hinge;
    }
    const PathPoint& end = plan.Points.back();
    EXPECT_EQ(end.Direction, -1);
    EXPECT_TRUE(request.Goal.IsMet(end.At, request.Bus.FrontPoint));
    EXPECT_TRUE(request.Goal.RearIsLinedUp(end.At, end.Hinge));
}

} // namespace
} // namespace Autopilot
