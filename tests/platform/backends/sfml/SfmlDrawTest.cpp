/*
 * Checks the SFML drawing against something simpler. The view made for a pose must send ground
 * points to the same pixels as the engine's WorldToPixel, and DrawCanvas must give exactly the
 * picture that comes from drawing the canvas one triangle at a time. BusyGround makes the canvas,
 * DrawEachTriangle the reference picture, and the test compares the two pixel by pixel from
 * several poses. The picture tests need a display and skip without one.
 */
#include "platform/backends/sfml/SfmlDrawView.hpp"

#include "platform/backends/sfml/SfmlRenderDevice.hpp"
#include "platform/render/DrawList.hpp"
#include "platform/render/ViewPose.hpp"

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/Graphics/Vertex.hpp>
#include <SFML/Graphics/View.hpp>
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

TEST(SfmlDrawTest, TheWindowsViewPutsGroundPointsWhereTheEnginesMappingSays) {
    const glm::ivec2 size{1280, 720};
    for (float heading : {0.0f, 37.0f, 90.0f, -150.0f}) {
        Engine::ViewPose pose{{10.0f, 20.0f}, heading, 24.0f};
        sf::View view = Engine::Sfml::MakeView(pose, size);
        for (glm::vec2 ground : {glm::vec2(10.0f, 20.0f), glm::vec2(14.0f, 25.0f), glm::vec2(-3.0f, 8.0f)}) {
            // The picture plane is (x, −z); the view maps it to −1 .. 1 with y up.
            sf::Vector2f ndc = view.getTransform().transformPoint({ground.x, -ground.y});
            // From −1 .. 1 to pixels, with y turned over because pixel rows count downwards: (0,
            // 0) is pixel (640, 360) and y = 1 is row 0.
            glm::vec2 pixel{(ndc.x + 1.0f) * 0.5f * static_cast<float>(size.x),
                            (1.0f - ndc.y) * 0.5f * static_cast<float>(size.y)};
            glm::vec2 expected = Engine::WorldToPixel(pose, size, ground);
            EXPECT_NEAR(pixel.x, expected.x, 0.05f) << "heading " << heading;
            EXPECT_NEAR(pixel.y, expected.y, 0.05f) << "heading " << heading;
        }
    }
}

/// A busy ground: overlapping opaque and translucent shapes in no order (grass tufts and trees
/// far and near, boxes under and over each other), a few wholly out of the view, an opaque quad
/// over all the view half-way (everything before it is hidden), and lamps' light.
Engine::DrawList BusyGround(glm::vec2 focus, float reach) {
    Engine::DrawList canvas;
    // A fixed seed, so every view gets the same canvas and a difference can be seen again on the
    // next run.
    std::mt19937 random(19);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    auto shapes = [&](int count) {
        for (int i = 0; i < count; ++i) {
            // Up to 1.5 × `reach` from the focus on each axis: 30 for the reach of 20 used below.
            glm::vec2 at = focus + glm::vec2(unit(random) - 0.5f, unit(random) - 0.5f) * reach * 3.0f;
            float r = 0.3f + unit(random) * reach * 0.12f;
            // About half the shapes are fully opaque, the others between 0.2 and 0.8, so both ways
            // of blending meet in any order.
            Engine::Color color{unit(random), unit(random), unit(random),
                                unit(random) < 0.5f ? 1.0f : 0.2f + unit(random) * 0.6f};
            if (i % 3 == 0) {
                canvas.Ellipse(at, {r, 0.0f}, {0.0f, r * 0.7f}, color, 12);
            } else {
                // The right side is half as long again as the left, so the top edge slants and the
                // two triangles differ.
                canvas.Quad(at, at + glm::vec2(r, 0.0f), at + glm::vec2(r, r * 1.5f), at + glm::vec2(0.0f, r),
                            color);
            }
        }
    };
    // The covering quads reach 40 from the focus with a reach of 20. The shapes end at about 34
    // (30 plus 1.5 × the largest r, 2.7), so the second quad hides every shape drawn before it.
    glm::vec2 b = glm::vec2(reach * 2.0f);
    canvas.Quad(focus - b, focus + glm::vec2(b.x, -b.y), focus + b, focus + glm::vec2(-b.x, b.y),
                {0.3f, 0.45f, 0.25f, 1.0f});
    shapes(120);
    canvas.Quad(focus - b, focus + glm::vec2(b.x, -b.y), focus + b, focus + glm::vec2(-b.x, b.y),
                {0.22f, 0.23f, 0.25f, 1.0f});
    shapes(120);
    canvas.Glow(focus, reach * 0.3f, {1.0f, 0.9f, 0.6f, 1.0f}, 0.4f);
    canvas.Glow(focus + glm::vec2(reach * 5.0f), reach * 0.3f, {1.0f, 0.9f, 0.6f, 1.0f}, 0.4f);
    return canvas;
}

/// The canvas drawn the plain way: every triangle in its order (opaque ones with blending off,
/// as the backend does), then the light added.
void DrawEachTriangle(sf::RenderTexture& target, const Engine::DrawList& canvas,
                      const Engine::ViewPose& pose) {
    target.setView(Engine::Sfml::MakeView(
        pose, {static_cast<int>(target.getSize().x), static_cast<int>(target.getSize().y)}));
    target.clear(sf::Color::Black);
    auto toSfml = [](const Engine::DrawVertex& v) {
        // y is negated for the same picture plane that MakeView's view expects.
        return sf::Vertex({v.Position.x, -v.Position.y}, sf::Color(v.R, v.G, v.B, v.A));
    };
    const auto& corners = canvas.Vertices();
    // The bound leaves out an unfinished triangle at the end, so t + 2 stays inside the list.
    for (std::size_t t = 0; t + 3 <= corners.size(); t += 3) {
        sf::Vertex triangle[3]{toSfml(corners[t]), toSfml(corners[t + 1]), toSfml(corners[t + 2])};
        bool opaque = triangle[0].color.a == 255 && triangle[1].color.a == 255 && triangle[2].color.a == 255;
        // One call per triangle is slow but leaves no doubt about the order, which is what makes
        // this the reference.
        target.draw(triangle, 3, sf::Triangles, sf::RenderStates(opaque ? sf::BlendNone : sf::BlendAlpha));
    }
    std::vector<sf::Vertex> light;
    for (const Engine::DrawVertex& v : canvas.LightVertices()) {
        light.push_back(toSfml(v));
    }
    // Drawn last because it brightens what lies beneath; a shape drawn after it would cover the
    // light.
    target.draw(light.data(), light.size(), sf::Triangles, sf::RenderStates(sf::BlendAdd));
    // Needed before the texture is read: SFML finishes a render texture's picture here.
    target.display();
}

struct GroundView {
    const char* Name;
    Engine::ViewPose Pose;
};

class SfmlCanvasPictureTest : public ::testing::TestWithParam<GroundView> {};

TEST_P(SfmlCanvasPictureTest, TheCanvasLooksAsEveryTriangleDrawnInItsOrder) {
    std::string reason;
    // Asked before any render texture is made, since those need a graphics context.
    if (!Engine::Sfml::SfmlRenderDevice::IsDisplayAvailable(&reason)) {
        GTEST_SKIP() << "no X display: " << reason;
    }
    const Engine::ViewPose& pose = GetParam().Pose;
    Engine::DrawList canvas = BusyGround({10.0f, -4.0f}, 20.0f);
    sf::RenderTexture plain;
    sf::RenderTexture drawn;
    ASSERT_TRUE(plain.create(320, 200));
    ASSERT_TRUE(drawn.create(320, 200));
    DrawEachTriangle(plain, canvas, pose);
    drawn.clear(sf::Color::Black);
    Engine::Sfml::DrawCanvas(drawn, canvas, pose);
    sf::Image a = plain.getTexture().copyToImage();
    sf::Image b = drawn.getTexture().copyToImage();
    // Counted and checked once, so a failure gives one number and not up to 64000 messages.
    // Colours must match exactly, with no tolerance.
    std::size_t differ = 0;
    for (unsigned y = 0; y < 200; ++y) {
        for (unsigned x = 0; x < 320; ++x) {
            differ += a.getPixel(x, y) != b.getPixel(x, y) ? 1 : 0;
        }
    }
    EXPECT_EQ(differ, 0u) << "pixels that differ from drawing every triangle in order";
}

// The poses differ in how much the second quad hides and how much falls outside the picture, the
// two cases in which leaving triangles out could change the result.
INSTANTIATE_TEST_SUITE_P(
    Views, SfmlCanvasPictureTest,
    ::testing::Values(GroundView{"Upright", {{10.0f, -4.0f}, 0.0f, 30.0f}},
                      GroundView{"Turned", {{14.0f, -1.0f}, 37.0f, 24.0f}},
                      // Most of the shapes lie beyond the picture's edges.
                      GroundView{"Close", {{6.0f, -8.0f}, -120.0f, 6.0f}},
                      // The whole canvas in the picture, the covering quads too small to hide it.
                      GroundView{"Far", {{10.0f, -4.0f}, 10.0f, 200.0f}}),
    [](const auto& info) { return std::string(info.param.Name); });

} // namespace
