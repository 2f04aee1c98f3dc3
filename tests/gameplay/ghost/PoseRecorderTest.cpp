#include "gameplay/ghost/PoseRecorder.hpp"

#include <gmock/gmock.h>

namespace {

using Data::Ghosts::GhostPose;
using Data::Ghosts::GhostTrail;
using Gameplay::Ghost::PoseRecorder;

/// A bus driving along x at 6 m/s: where it is at `t`.
GhostPose Driving(double t) {
    return {static_cast<float>(6.0 * t), 3.0f, 1.5f, 0.0f};
}

TEST(PoseRecorderTest, KeepsAPoseEveryTwentiethOfASecondWhateverTheFrames) {
    PoseRecorder recorder;
    recorder.Begin();
    double t = 0.0;
    recorder.Record(t, Driving(t));
    // Uneven frames, and a pause of twenty frames whose play time stands still.
    for (int frame = 0; frame < 100; ++frame) {
        if (frame < 40 || frame >= 60) {
            t += frame % 3 == 0 ? 1.0 / 30.0 : 1.0 / 90.0;
        }
        recorder.Record(t, Driving(t));
    }
    const GhostTrail trail = recorder.Finish(t, Driving(t), 0.5f, 1.0f);
    ASSERT_GE(trail.Poses.size(), 3u);
    for (std::size_t k = 0; k + 1 < trail.Poses.size(); ++k) {
        EXPECT_NEAR(trail.Poses[k].X, 6.0 * static_cast<double>(k) / GhostTrail::RATE, 1e-3) << k;
    }
    // The last pose is where the run was won.
    EXPECT_FLOAT_EQ(trail.Poses.back().X, Driving(t).X);
    EXPECT_FLOAT_EQ(trail.Time, static_cast<float>(t));
    EXPECT_EQ(trail.BayEntry, 0.5f);
    EXPECT_EQ(trail.Placed, 1.0f);
}

TEST(PoseRecorderTest, ARunPastTheLongestKeptOverflows) {
    PoseRecorder recorder;
    recorder.Begin();
    recorder.Record(0.0, Driving(0.0));
    const double tooLong = static_cast<double>(GhostTrail::MAX_POSES) / GhostTrail::RATE + 1.0;
    recorder.Record(tooLong, Driving(tooLong));
    EXPECT_TRUE(recorder.Overflowed());
    EXPECT_EQ(recorder.PoseCount(), GhostTrail::MAX_POSES);
}

} // namespace
