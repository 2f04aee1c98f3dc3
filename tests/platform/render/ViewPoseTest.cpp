#include "platform/render/ViewPose.hpp"

#include <gtest/gtest.h>

namespace {

using Engine::PixelToWorld;
using Engine::ViewPose;
using Engine::WorldToPixel;

struct ViewCase {
    const char* Name;
    float Heading;
    /// The ground direction that should point to the top of the picture.
    glm::vec2 Up;
};

class WorldToPixelTest : public ::testing::TestWithParam<ViewCase> {};

TEST_P(WorldToPixelTest, TheHeadingPointsUpTheScreenAndTheViewHeightFillsIt) {
    const glm::ivec2 size{1280, 720};
    ViewPose pose{{10.0f, 20.0f}, GetParam().Heading, 24.0f};
    glm::vec2 centre = WorldToPixel(pose, size, pose.Focus);
    EXPECT_NEAR(centre.x, 640.0f, 1e-2f);
    EXPECT_NEAR(centre.y, 360.0f, 1e-2f);
    // Half the view height along the heading reaches the top edge, straight above the centre.
    glm::vec2 top = WorldToPixel(pose, size, pose.Focus + GetParam().Up * 12.0f);
    EXPECT_NEAR(top.x, 640.0f, 1e-2f);
    EXPECT_NEAR(top.y, 0.0f, 1e-2f);
    // The right of the heading (seen from above, y up) is to the right of the screen.
    glm::vec2 right{GetParam().Up.y, -GetParam().Up.x};
    glm::vec2 side = WorldToPixel(pose, size, pose.Focus + right * 12.0f);
    EXPECT_NEAR(side.x, 640.0f + 360.0f, 1e-2f);
    EXPECT_NEAR(side.y, 360.0f, 1e-2f);
    // And back: the pixel shows the ground point it came from.
    glm::vec2 back = PixelToWorld(pose, size, side);
    EXPECT_NEAR(back.x, pose.Focus.x + right.x * 12.0f, 1e-3f);
    EXPECT_NEAR(back.y, pose.Focus.y + right.y * 12.0f, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Cases, WorldToPixelTest,
                         ::testing::Values(ViewCase{"North", 0.0f, {0.0f, 1.0f}},
                                           ViewCase{"East", 90.0f, {1.0f, 0.0f}},
                                           ViewCase{"South", 180.0f, {0.0f, -1.0f}},
                                           ViewCase{"West", -90.0f, {-1.0f, 0.0f}}),
                         [](const auto& info) { return std::string(info.param.Name); });

} // namespace
