/*
 * Checks the binary form of a ghost trail and the reading of poses between its samples. A
 * generated one-minute trail is encoded and decoded for an exact match, then encoded again and
 * damaged in one place per case to see that decoding refuses it with a fitting reason. The damage
 * cases write at fixed byte offsets, so they must follow any change to the file layout.
 */
#include "progress/ghosts/GhostTrail.hpp"

#include <gmock/gmock.h>

#include <cmath>
#include <functional>
#include <numbers>

namespace {

using Data::Ghosts::GhostPose;
using Data::Ghosts::GhostTrail;
using ::testing::HasSubstr;

/// A minute's run: the bus drives a wide circle, then stands in the bay.
GhostTrail MinuteTrail() {
    GhostTrail trail;
    // The bound is inclusive to have a pose at both 0 and 60 seconds: at 20 poses a second that
    // makes 1201, the count the CutShort case expects.
    for (int k = 0; k <= 60 * GhostTrail::RATE; ++k) {
        const float t = static_cast<float>(k) / GhostTrail::RATE;
        trail.Poses.push_back({30.0f * std::cos(t * 0.1f), -12.5f + 30.0f * std::sin(t * 0.1f),
                               std::remainder(t * 0.1f, 2.0f * std::numbers::pi_v<float>),
                               0.3f * std::sin(t)});
    }
    trail.Time = 60.0f;
    trail.BayEntry = 48.25f;
    trail.Placed = 57.0f;
    return trail;
}

TEST(GhostTrailTest, AMinuteRoundTripsExactlyInUnder50KB) {
    const GhostTrail trail = MinuteTrail();
    const std::string bytes = trail.Encode();
    // At 16 bytes a pose, 1201 poses take 19216 bytes, well below the limit of 51200.
    EXPECT_LT(bytes.size(), 50u * 1024u);
    std::string problem;
    auto back = GhostTrail::Decode(bytes, problem);
    ASSERT_TRUE(back) << problem;
    EXPECT_EQ(back->Poses, trail.Poses);
    EXPECT_EQ(back->Time, trail.Time);
    EXPECT_EQ(back->BayEntry, trail.BayEntry);
    EXPECT_EQ(back->Placed, trail.Placed);
}

struct Damage {
    const char* Name;
    std::function<void(std::string&)> Apply;
    const char* Problem;
};

// Writes the lowest byte first, so 0x43800000 becomes 00 00 80 43. The four bytes from `at` must
// already exist.
void PutU32(std::string& bytes, std::size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        bytes[at + static_cast<std::size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xff);
    }
}

class GhostTrailDamageTest : public ::testing::TestWithParam<Damage> {};

TEST_P(GhostTrailDamageTest, IsRefusedWithItsReason) {
    std::string bytes = MinuteTrail().Encode();
    GetParam().Apply(bytes);
    std::string problem;
    EXPECT_FALSE(GhostTrail::Decode(bytes, problem));
    EXPECT_THAT(problem, HasSubstr(GetParam().Problem));
}

// The count sits at byte 12, the run time at 16, a checkpoint at 24 and the poses from 28. As
// float bits, 0x7fc00000 is NaN, 0x7f800000 is infinity and 0x43800000 is 256, far past the 60
// second run.
INSTANTIATE_TEST_SUITE_P(
    Damages, GhostTrailDamageTest,
    ::testing::Values(
        Damage{"Text", [](std::string& b) { b = "{\"not\":\"a ghost\"}"; }, "not a ghost file"},
        Damage{"Empty", [](std::string& b) { b.clear(); }, "not a ghost file"},
        Damage{"NewerVersion", [](std::string& b) { b[8] = 2; }, "version 2, which this game does not read"},
        Damage{"CutShort", [](std::string& b) { b.pop_back(); }, "bytes for 1201 poses"},
        Damage{"HugeCount", [](std::string& b) { PutU32(b, 12, 0xffffffffu); }, "4294967295 poses"},
        Damage{"NanTime", [](std::string& b) { PutU32(b, 16, 0x7fc00000u); }, "a run time of"},
        Damage{"CheckpointAfterTheEnd", [](std::string& b) { PutU32(b, 24, 0x43800000u); },
               "a checkpoint at 256"},
        Damage{"PoseOffTheMap", [](std::string& b) { PutU32(b, 28 + 16 * 7, 0x7f800000u); }, "pose 7"}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(GhostTrailTest, APoseBetweenTwoIsInterpolatedTheShortWayRound) {
    GhostTrail trail;
    const float pi = std::numbers::pi_v<float>;
    // The yaws lie 0.2 apart across the half turn; plain averaging would give 0, facing the
    // opposite way.
    trail.Poses = {{0.0f, 0.0f, pi - 0.1f, 0.0f}, {2.0f, 4.0f, -pi + 0.1f, 0.2f}};
    const GhostPose half = trail.At(0.5 / GhostTrail::RATE);
    EXPECT_FLOAT_EQ(half.X, 1.0f);
    EXPECT_FLOAT_EQ(half.Z, 2.0f);
    // Pi and -pi are the same heading, so either sign is accepted.
    EXPECT_NEAR(std::abs(half.Yaw), pi, 1e-5f);
    EXPECT_FLOAT_EQ(half.Hinge, 0.1f);
    // Before the start and after the end the ghost stands at the trail's ends.
    EXPECT_EQ(trail.At(-1.0), trail.Poses.front());
    // Two poses span only 1 / RATE seconds, so 10 is far past the end.
    EXPECT_EQ(trail.At(10.0), trail.Poses.back());
}

} // namespace
