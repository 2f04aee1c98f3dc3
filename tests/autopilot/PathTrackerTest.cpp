#include "autopilot/PathTracker.hpp"
#include "autopilot/LevelScan.hpp"
#include "autopilot/ReedsShepp.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace Autopilot {
namespace {

/// A bus on the keyboard as the game's vehicle behaves at parking speeds: wheels that turn at
/// 45 degrees a second towards full lock or back to centre, pedals that drive or brake by gear,
/// reverse engaged by the brake at rest, and the hold brake below 1 m/s with no pedal.
struct KeyboardBus {
    static constexpr double WHEELBASE = 5.9;
    BusState State;
    bool Reversing = false;
    /// Backing up, as an articulated bus: the share of the wheelbase's turn it turns with, and
    /// how far behind the rear axle the point lies it turns about.
    double ReverseTurn = 1.0;
    double ReversePivot = 0.0;

    void Step(const DriveKeys& keys, double dt) {
        double target = ((keys.Right ? 1.0 : 0.0) - (keys.Left ? 1.0 : 0.0)) * 30.0;
        State.SteerDegrees += std::clamp(target - State.SteerDegrees, -45.0 * dt, 45.0 * dt);
        double& v = State.Speed;
        if (std::abs(v) < 0.2) {
            if (keys.Brake && !keys.Throttle) {
                Reversing = true;
            } else if (keys.Throttle && !keys.Brake) {
                Reversing = false;
            }
        }
        bool drive = Reversing ? keys.Brake : keys.Throttle;
        bool brake = Reversing ? keys.Throttle : keys.Brake;
        double toward = 0.0;
        if (drive) {
            v += (Reversing ? -1.0 : 1.5) * dt;
            v = std::clamp(v, -2.5, 3.5);
        } else {
            toward = brake || std::abs(v) < 1.0 ? 4.8 : 0.4;
            v = v > 0.0 ? std::max(0.0, v - toward * dt) : std::min(0.0, v + toward * dt);
        }
        double curvature = std::tan(-State.SteerDegrees * PI / 180.0) / WHEELBASE;
        if (v >= 0.0) {
            State.At = Advance(State.At, curvature, v * dt);
            return;
        }
        Pose pivot = Advance(Ahead(State.At, -ReversePivot), curvature * ReverseTurn, v * dt);
        State.At = Ahead(pivot, ReversePivot);
    }
    static Pose Ahead(const Pose& p, double metres) {
        return {p.X + metres * std::cos(p.Theta), p.Y + metres * std::sin(p.Theta), p.Theta};
    }
};

TEST(PathTrackerTest, FollowsAPathWithCuspsAndStopsAtItsEnd) {
    // One bus width sideways: forwards and backwards with a cusp or two.
    // At the share of the lock the planner plans with.
    const double radius = KeyboardBus::WHEELBASE / std::tan(30.0 * PLANNING_LOCK_SHARE * PI / 180.0);
    const Pose start{10.0, 5.0, 0.3};
    const Pose goal{10.0 - 3.0 * std::sin(0.3), 5.0 + 3.0 * std::cos(0.3), 0.3};
    auto curve = ShortestCurvePath(start, goal, radius);
    ASSERT_TRUE(curve);
    std::vector<CurveSample> samples;
    SampleCurvePath(start, *curve, radius, PATH_STEP, samples);
    std::vector<PathPoint> path;
    for (const CurveSample& s : samples) {
        path.push_back({s.At, s.Direction, s.Curvature});
    }
    int cusps = 0;
    for (size_t i = 1; i < path.size(); ++i) {
        cusps += path[i].Direction != path[i - 1].Direction ? 1 : 0;
    }
    ASSERT_GE(cusps, 1);

    PathTracker tracker(path, TrackerTuning{});
    KeyboardBus bus;
    bus.State.At = start;
    double worst = 0.0;
    for (int frame = 0; frame < 120 * 60 && !tracker.Finished(); ++frame) {
        DriveKeys keys = tracker.Step(bus.State);
        ASSERT_FALSE(tracker.OffPath()) << "frame " << frame;
        bus.Step(keys, 1.0 / 60.0);
        const Pose& near = path[tracker.Nearest()].At;
        worst = std::max(worst, std::hypot(bus.State.At.X - near.X, bus.State.At.Y - near.Y));
    }
    ASSERT_TRUE(tracker.Finished());
    EXPECT_LT(worst, 0.35);
    EXPECT_LT(std::hypot(bus.State.At.X - goal.X, bus.State.At.Y - goal.Y), 0.35);
    EXPECT_LT(std::abs(WrapAngle(bus.State.At.Theta - goal.Theta)), 0.05);
    EXPECT_EQ(bus.State.Speed, 0.0);
}

TEST(PathTrackerTest, BacksAnArticulatedBusRoundATurnItTakesWiderAboutAPointBehind) {
    // Backing up, a quarter turn at the tightest an articulated bus is planned with in reverse,
    // then straight on: the bus turns with two thirds of what its wheelbase gives, about a point
    // 1.4 m behind its rear axle. Steered as a rigid bus it lags the turn and ends askew; told
    // how it turns, it ends on the path's last pose.
    const double kappa = std::tan(30.0 * PLANNING_LOCK_SHARE * PI / 180.0) / KeyboardBus::WHEELBASE * 0.67;
    std::vector<PathPoint> path;
    const Pose start{0.0, 0.0, PI / 2};
    for (double s = PATH_STEP; s <= PI / 2 / kappa + 2.0; s += PATH_STEP) {
        double arc = std::min(s, PI / 2 / kappa);
        path.push_back({Advance(Advance(start, kappa, -arc), 0.0, -(s - arc)), -1, s > arc ? 0.0 : kappa});
    }
    struct Case {
        const char* Name;
        double ReverseTurn;
        double ReversePivot;
        bool EndsStraight;
    };
    const Case cases[] = {{"told how it turns", 0.67, 1.4, true},
                          {"steered as a rigid bus", 1.0, 0.0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TrackerTuning tuning;
        tuning.ReverseTurn = c.ReverseTurn;
        tuning.ReversePivot = c.ReversePivot;
        PathTracker tracker(path, tuning);
        KeyboardBus bus;
        bus.State.At = start;
        bus.ReverseTurn = 0.67;
        bus.ReversePivot = 1.4;
        for (int frame = 0; frame < 60 * 60 && !tracker.Finished(); ++frame) {
            bus.Step(tracker.Step(bus.State), 1.0 / 60.0);
            ASSERT_FALSE(tracker.OffPath()) << "frame " << frame;
        }
        ASSERT_TRUE(tracker.Finished());
        const Pose& goal = path.back().At;
        double askew = std::abs(WrapAngle(bus.State.At.Theta - goal.Theta));
        EXPECT_EQ(askew < 0.03, c.EndsStraight) << askew << " rad off the path's heading";
        EXPECT_LT(std::hypot(bus.State.At.X - goal.X, bus.State.At.Y - goal.Y), c.EndsStraight ? 0.15 : 0.35);
    }
}

TEST(PathTrackerTest, WithoutAPathItOnlyStopsTheBus) {
    PathTracker none;
    EXPECT_TRUE(none.Finished());
    EXPECT_EQ(none.Step({{0.0, 0.0, 0.0}, -2.0, 0.0}), (DriveKeys{true, false, false, false}));
    EXPECT_EQ(none.Step({{0.0, 0.0, 0.0}, 0.0, 0.0}), DriveKeys{});
}

TEST(PathTrackerTest, ABusPushedOffThePathGivesItUpAndBrakes) {
    std::vector<PathPoint> path;
    for (int i = 1; i <= 300; ++i) {
        path.push_back({{0.0, i * PATH_STEP, PI / 2}, 1, 0.0});
    }
    PathTracker tracker(path, TrackerTuning{});
    BusState rolling{{0.0, 10.0, PI / 2}, 2.5, 0.0};
    tracker.Step(rolling);
    ASSERT_FALSE(tracker.OffPath());
    rolling.At.X = 1.5;
    DriveKeys keys = tracker.Step(rolling);
    EXPECT_TRUE(tracker.OffPath());
    EXPECT_EQ(keys, (DriveKeys{false, true, false, false})) << "the brake, against the motion";
    rolling.Speed = 0.4;
    EXPECT_EQ(tracker.Step(rolling), DriveKeys{}) << "the hold brake does the rest";
}

} // namespace
} // namespace Autopilot
