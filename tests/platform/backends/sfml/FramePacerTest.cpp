#include "platform/backends/sfml/FramePacer.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>

namespace {

using Engine::Sfml::FramePacer;
using namespace std::chrono_literals;

const FramePacer::Clock::time_point START{10s};

/// Shows `frames` frames `apart` from each other after `at`; the time of the last one.
FramePacer::Clock::time_point ShowFrames(FramePacer& pacer, FramePacer::Clock::time_point at, int frames,
                                         FramePacer::Clock::duration apart,
                                         std::optional<FramePacer::Clock::time_point>* last = nullptr) {
    for (int i = 0; i < frames; ++i) {
        at += apart;
        auto until = pacer.Shown(at);
        if (last) {
            *last = until;
        }
    }
    return at;
}

TEST(FramePacerTest, ARefusedVerticalSyncIsPacedFromTheFirstFrameOneRefreshApart) {
    FramePacer pacer(60);
    pacer.VerticalSyncRefused();
    ASSERT_TRUE(pacer.IsPacing());

    auto first = pacer.Shown(START);
    ASSERT_TRUE(first.has_value());
    EXPECT_NEAR(std::chrono::duration<double>(*first - START).count(), 1.0 / 60.0, 1e-6);
    // The next frame was made in 2 ms and waited: its deadline is one refresh after the first's,
    // not after the moment it was shown.
    auto second = pacer.Shown(*first + 2ms);
    ASSERT_TRUE(second.has_value());
    EXPECT_NEAR(std::chrono::duration<double>(*second - *first).count(), 1.0 / 60.0, 1e-6);
    // A slow frame (three refreshes) counts again from when it was shown, without catching up.
    auto late = *second + 50ms;
    auto third = pacer.Shown(late);
    ASSERT_TRUE(third.has_value());
    EXPECT_NEAR(std::chrono::duration<double>(*third - late).count(), 1.0 / 60.0, 1e-6);
}

TEST(FramePacerTest, AnAcceptedVerticalSyncIsJudgedByHowFastTheFramesCome) {
    struct Case {
        const char* name;
        FramePacer::Clock::duration apart;
        bool paced;
    };
    const Case cases[] = {
        {"frames at the refresh: the driver keeps to it", 16667us, false},
        {"frames a little faster than the refresh", 15500us, false},
        {"frames many times faster: vertical sync ignored", 2ms, true},
    };
    for (const Case& c : cases) {
        FramePacer pacer(60);
        std::optional<FramePacer::Clock::time_point> until;
        // The first frame starts the count: CHECK_FRAMES intervals take one frame more.
        auto at = ShowFrames(pacer, START, FramePacer::CHECK_FRAMES, c.apart, &until);
        EXPECT_FALSE(pacer.IsPacing()) << c.name << ": judged before the count is done";
        EXPECT_FALSE(until.has_value()) << c.name;
        ShowFrames(pacer, at, 1, c.apart, &until);
        EXPECT_EQ(pacer.IsPacing(), c.paced) << c.name;
        EXPECT_EQ(until.has_value(), c.paced) << c.name;
    }
}

} // namespace
