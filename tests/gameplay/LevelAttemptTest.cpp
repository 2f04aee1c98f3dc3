/*
 * Drives LevelAttempt by hand, without a world or a scene, to pin down how a level is decided. A
 * new attempt is SettingUp; Begin puts it in play, after which PlayFrame advances the play time
 * and the parking countdown and may win, while CountHit takes a star and may lose. The table cases
 * each start from a new attempt, and the later tests chain calls on one attempt to show that the
 * first outcome reached is the one its state keeps.
 */
#include "gameplay/LevelAttempt.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

using Gameplay::AttemptState;
using Gameplay::LevelAttempt;
using Countdown = LevelAttempt::Countdown;

LevelAttempt InPlay() {
    LevelAttempt attempt;
    attempt.Begin();
    return attempt;
}

struct FrameCase {
    const char* Name;
    LevelAttempt::FrameStart Start; // play time, timer, full countdown, frame time, placed, speed
    Countdown Timer;
    // Can end below zero, because the frame's time is subtracted without clamping: 0.01 less a
    // frame of 0.02 leaves -0.01.
    float TimerAfter;
    bool Won;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the same namespace as
// FrameCase; failures then show the case's name rather than its raw bytes.
void PrintTo(const FrameCase& c, std::ostream* os) {
    *os << c.Name;
}

class LevelAttemptFrameTest : public ::testing::TestWithParam<FrameCase> {};

TEST_P(LevelAttemptFrameTest, TheFrameCountsItsTimeThenRunsTheCountdown) {
    const FrameCase& c = GetParam();
    LevelAttempt attempt = InPlay();
    const LevelAttempt::Frame frame = attempt.PlayFrame(c.Start);
    EXPECT_FLOAT_EQ(frame.PlayTime, c.Start.PlayTime + c.Start.Delta) << "the winning frame counts too";
    EXPECT_EQ(frame.Timer, c.Timer);
    EXPECT_FLOAT_EQ(frame.ParkingTimer, c.TimerAfter);
    EXPECT_EQ(frame.Won, c.Won);
    EXPECT_EQ(attempt.State(), c.Won ? AttemptState::Won : AttemptState::Playing);
}

// The countdown runs while the bus is placed and its speed is at most 0.05 in either direction,
// the limit included. Otherwise it jumps back to the full value and reports Restarted, or
// Untouched when it was already full. The case names become parts of test names, so they must be
// unique and use letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, LevelAttemptFrameTest,
    ::testing::Values(
        FrameCase{"StandingPlacedCountsDown",
                  {10.0f, 3.0f, 3.0f, 0.5f, true, 0.0f},
                  Countdown::Counted,
                  2.5f,
                  false},
        FrameCase{"AtTheStandstillSpeedForward",
                  {0.0f, 2.0f, 3.0f, 0.5f, true, 0.05f},
                  Countdown::Counted,
                  1.5f,
                  false},
        FrameCase{"AtTheStandstillSpeedBackward",
                  {0.0f, 2.0f, 3.0f, 0.5f, true, -0.05f},
                  Countdown::Counted,
                  1.5f,
                  false},
        FrameCase{"RollingOffRestartsTheCountdown",
                  {0.0f, 1.0f, 3.0f, 0.5f, true, 0.2f},
                  Countdown::Restarted,
                  3.0f,
                  false},
        FrameCase{"LeavingThePlaceRestartsTheCountdown",
                  {0.0f, 1.0f, 3.0f, 0.5f, false, 0.0f},
                  Countdown::Restarted,
                  3.0f,
                  false},
        FrameCase{"AFullCountdownIsLeftAlone",
                  {0.0f, 3.0f, 3.0f, 0.5f, true, 0.2f},
                  Countdown::Untouched,
                  3.0f,
                  false},
        FrameCase{
            "PausedTheCountdownHolds", {5.0f, 1.5f, 3.0f, 0.0f, true, 0.0f}, Countdown::Counted, 1.5f, false},
        FrameCase{"ReachingZeroWins", {5.0f, 0.5f, 3.0f, 0.5f, true, 0.0f}, Countdown::Counted, 0.0f, true},
        FrameCase{"PassingZeroInTheFrameWins",
                  {5.0f, 0.01f, 3.0f, 0.02f, true, 0.0f},
                  Countdown::Counted,
                  -0.01f,
                  true}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(LevelAttemptTest, AHitCostsAStarAndTheLastOneLoses) {
    struct Case {
        int Stars;
        int Left;
        bool Lost;
    };
    // The last row starts with no stars: the count is not clamped, so it goes to -1, and anything
    // at zero or below counts as lost.
    for (const Case& c : {Case{3, 2, false}, Case{2, 1, false}, Case{1, 0, true}, Case{0, -1, true}}) {
        SCOPED_TRACE(c.Stars);
        LevelAttempt attempt = InPlay();
        const LevelAttempt::Hit hit = attempt.CountHit(c.Stars);
        EXPECT_EQ(hit.Stars, c.Left);
        EXPECT_EQ(hit.Lost, c.Lost);
        EXPECT_EQ(attempt.State(), c.Lost ? AttemptState::Lost : AttemptState::Playing);
    }
}

TEST(LevelAttemptTest, OnlyAnAttemptInPlayCountsItsFrames) {
    // Placed, standing, with 0.1 s left and a 0.5 s frame: whenever this frame is counted at all,
    // the countdown passes zero and the attempt wins.
    const LevelAttempt::FrameStart winning{5.0f, 0.1f, 3.0f, 0.5f, true, 0.0f};
    LevelAttempt attempt;
    LevelAttempt::Frame frame = attempt.PlayFrame(winning);
    EXPECT_EQ(attempt.State(), AttemptState::SettingUp);
    EXPECT_FALSE(frame.Won);
    EXPECT_FLOAT_EQ(frame.PlayTime, 5.0f) << "no time passes before the bus is on the lot";

    attempt.Begin();
    EXPECT_TRUE(attempt.PlayFrame(winning).Won);
    // The same frame again, now on a won attempt: the play time comes back as given, 5.0 and not
    // 5.5, and the countdown is not run.
    frame = attempt.PlayFrame(winning);
    EXPECT_FALSE(frame.Won) << "won once";
    EXPECT_EQ(frame.Timer, Countdown::Untouched);
    EXPECT_FLOAT_EQ(frame.PlayTime, 5.0f);
}

TEST(LevelAttemptTest, WhatComesFirstInAFrameDecidesIt) {
    const LevelAttempt::FrameStart winning{5.0f, 0.1f, 3.0f, 0.5f, true, 0.0f};
    {
        SCOPED_TRACE("a hit that leaves a star, then the countdown's end: won with the star left");
        LevelAttempt attempt = InPlay();
        EXPECT_FALSE(attempt.CountHit(2).Lost);
        EXPECT_TRUE(attempt.PlayFrame(winning).Won);
        EXPECT_EQ(attempt.State(), AttemptState::Won);
    }
    {
        SCOPED_TRACE("the hit that takes the last star, then the countdown's end: lost");
        LevelAttempt attempt = InPlay();
        EXPECT_TRUE(attempt.CountHit(1).Lost);
        EXPECT_FALSE(attempt.PlayFrame(winning).Won);
        EXPECT_EQ(attempt.State(), AttemptState::Lost);
    }
    {
        SCOPED_TRACE("the win, then a hit that takes the last star: still won, the hit still told");
        LevelAttempt attempt = InPlay();
        EXPECT_TRUE(attempt.PlayFrame(winning).Won);
        // Lost in the returned hit follows from the stars alone, so it is true here even though
        // the state stays Won.
        EXPECT_TRUE(attempt.CountHit(1).Lost);
        EXPECT_EQ(attempt.State(), AttemptState::Won);
    }
}

TEST(LevelAttemptTest, TheRecordedTimeIsTheNearestSecondAHalfToTheEvenOne) {
    // 12.5 and 13.5 are exact in binary floating point, so they are true ties: one goes down to 12
    // and the other up to 14. Rounding halves up would give 13 for the first.
    const std::pair<float, int> cases[] = {{12.5f, 12}, {13.5f, 14}, {12.49f, 12}, {12.51f, 13}, {0.4f, 0}};
    for (auto [played, recorded] : cases) {
        EXPECT_EQ(LevelAttempt::RecordedSeconds(played), recorded) << played;
    }
}

} // namespace
