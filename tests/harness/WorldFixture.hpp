#pragma once

#include "platform/engine/Clock.hpp"
#include "platform/engine/Log.hpp"
#include "platform/engine/World.hpp"

#include <gtest/gtest.h>

namespace Testing {

/// A world on a virtual clock, stepped at 1/60 s, with the log captured.
class WorldFixture : public ::testing::Test {
protected:
    static constexpr double FRAME = 1.0 / 60.0;

    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            clock.Advance(FRAME);
            world.Step();
        }
    }

    Engine::LogCapture log;
    Engine::VirtualClock clock;
    Engine::World world{clock};
};

} // namespace Testing
