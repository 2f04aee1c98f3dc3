#include "platform/backends/sfml/SfmlDrawView.hpp"

#include "platform/render/ViewPose.hpp"

#include <SFML/Graphics/View.hpp>
#include <gtest/gtest.h>

namespace {

TEST(SfmlDrawTest, TheWindowsViewPutsGroundPointsWhereTheEnginesMappingSays) {
    const glm::ivec2 size{1280, 720};
    for (float heading : {0.0f, 37.0f, 90.0f, -150.0f}) {
        Engine::ViewPose pose{{10.0f, 20.0f}, heading, 24.0f};
        sf::View view = Engine::Sfml::MakeView(pose, size);
        for (glm::vec2 ground : {glm::vec2(10.0f, 20.0f), glm::vec2(14.0f, 25.0f), glm::vec2(-3.0f, 8.0f)}) {
            // The picture plane is (x, −z); the view maps it to −1 .. 1 with y up.
            sf::Vector2f ndc = view.getTransform().transformPoint({ground.x, -ground.y});
            glm::vec2 pixel{(ndc.x + 1.0f) * 0.5f * static_cast<float>(size.x),
                            (1.0f - ndc.y) * 0.5f * static_cast<float>(size.y)};
            glm::vec2 expected = Engine::WorldToPixel(pose, size, ground);
            EXPECT_NEAR(pixel.x, expected.x, 0.05f) << "heading " << heading;
            EXPECT_NEAR(pixel.y, expected.y, 0.05f) << "heading " << heading;
        }
    }
}

} // namespace
