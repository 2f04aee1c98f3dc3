/*
 * Checks the frame timing seen through the static Time functions: scaled and real deltas, the
 * frame count, the limit on long frames, the wall clock and the fixed step. The fixture's virtual
 * clock is the source of time, and a world step turns its advance into the values read here. Time
 * answers for whichever world is current, so a test that creates a second world also checks that
 * the first one becomes current again.
 */
#include "platform/engine/Time.hpp"

#include "platform/engine/Clock.hpp"
#include "platform/engine/World.hpp"

#include "platform/engine/EngineFixture.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <stdexcept>

namespace EngineTest {
namespace {

class TimeTest : public EngineFixture {};

TEST_F(TimeTest, DeltaTimeIsScaledWhileUnscaledDeltaTimeIsNot) {
    for (double scale : {1.0, 0.5, 2.0, 0.0}) {
        SCOPED_TRACE(scale);
        Engine::Time::SetTimeScale(static_cast<float>(scale));
        double scaledBefore = Engine::Time::ScaledTime();
        // Both totals keep growing over the loop, so each pass compares differences. At scale 0.5
        // a frame adds 1/120 s of scaled time but still 1/60 s of real time.
        double realBefore = Engine::Time::RealtimeSinceStartup();
        Frames(1);
        EXPECT_FLOAT_EQ(Engine::Time::UnscaledDeltaTime(), static_cast<float>(FRAME));
        EXPECT_FLOAT_EQ(Engine::Time::DeltaTime(), static_cast<float>(FRAME * scale));
        EXPECT_NEAR(Engine::Time::ScaledTime() - scaledBefore, FRAME * scale, 1e-12);
        EXPECT_NEAR(Engine::Time::RealtimeSinceStartup() - realBefore, FRAME, 1e-12);
    }
}

TEST_F(TimeTest, FrameCountCountsSteps) {
    EXPECT_EQ(Engine::Time::FrameCount(), 0u);
    Frames(5);
    EXPECT_EQ(Engine::Time::FrameCount(), 5u);
}

TEST_F(TimeTest, NegativeOrNanTimeScaleIsRefused) {
    EXPECT_THROW(Engine::Time::SetTimeScale(-0.5f), std::invalid_argument);
    // NaN needs its own case because every ordered comparison with it is false, so a plain "less
    // than zero" test would let it through.
    EXPECT_THROW(Engine::Time::SetTimeScale(std::nanf("")), std::invalid_argument);
    // A refused value must leave the earlier scale in place.
    EXPECT_FLOAT_EQ(Engine::Time::TimeScale(), 1.0f);
}

TEST_F(TimeTest, StallBecomesAtMostTheMaximumFrameTime) {
    clock.Advance(10.0);
    world.Step();
    // Ten seconds passed, but the frame reports the default limit of a third of a second. The
    // limit applies to the unscaled delta as well.
    EXPECT_FLOAT_EQ(Engine::Time::UnscaledDeltaTime(), 1.0f / 3.0f);

    world.SetMaximumDeltaTime(0.1);
    clock.Advance(10.0);
    world.Step();
    EXPECT_FLOAT_EQ(Engine::Time::UnscaledDeltaTime(), 0.1f);
}

TEST_F(TimeTest, VirtualWallClockAdvancesWithTheVirtualClock) {
    using namespace std::chrono;
    const auto epoch = system_clock::time_point(seconds(Engine::VirtualClock::DEFAULT_EPOCH_SECONDS));
    EXPECT_EQ(Engine::Time::UtcNow(), epoch);
    // 90 frames of 1/60 s make 1.5 s.
    Frames(90);
    EXPECT_NEAR(duration<double>(Engine::Time::UtcNow() - epoch).count(), 1.5, 1e-6);

    // A second world on its own clock becomes current while it exists.
    Engine::VirtualClock local(1'000'000, 3600);
    {
        Engine::World other(local);
        local.Advance(2.0);
        EXPECT_EQ(Engine::Time::UtcNow(), system_clock::time_point(seconds(1'000'002)));
        EXPECT_EQ(Engine::Time::LocalNow(), system_clock::time_point(seconds(1'000'002 + 3600)));
    }
    EXPECT_EQ(&Engine::World::Current(), &world);
}

TEST_F(TimeTest, FixedStepRunsFiftyTimesPerScaledSecond) {
    struct Case {
        double Scale;
        int Steps;
    };
    // Sixty frames are one real second, so the expected count is 50 times the scale: 50, 25 and 0.
    for (const Case& c : {Case{1.0, 50}, Case{0.5, 25}, Case{0.0, 0}}) {
        SCOPED_TRACE(c.Scale);
        int steps = 0;
        int hook = world.AddFrameHook(Engine::FramePhase::FixedStep, [&steps] { ++steps; });
        world.GetTime().TimeScale = c.Scale;
        Frames(60);
        // The hook holds a reference to this pass's counter, so it must be removed before the
        // counter goes out of scope.
        world.RemoveFrameHook(hook);
        EXPECT_EQ(steps, c.Steps);
    }
}

} // namespace
} // namespace EngineTest
