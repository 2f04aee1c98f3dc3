#include "platform/render/DrawList.hpp"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <array>

namespace {

TEST(DrawListTest, DegenerateShapesDrawNothingAndColoursAreClamped) {
    Engine::DrawList canvas;
    std::array<glm::vec2, 2> two{glm::vec2(0.0f), glm::vec2(1.0f)};
    canvas.Polygon(two, Engine::Color::White());
    canvas.Polyline(std::array<glm::vec2, 1>{glm::vec2(0.0f)}, 1.0f, Engine::Color::White());
    canvas.Polyline(two, 0.0f, Engine::Color::White());
    canvas.Glow({0.0f, 0.0f}, -1.0f, Engine::Color::White(), 1.0f);
    EXPECT_EQ(canvas.TriangleCount(), 0u);

    canvas.Triangle({0.0f, 0.0f}, {1.0f, 0.0f}, {0.0f, 1.0f}, {2.0f, -1.0f, 0.5f, 1.0f});
    ASSERT_EQ(canvas.Vertices().size(), 3u);
    const auto& v = canvas.Vertices()[0];
    EXPECT_EQ(v.R, 255);
    EXPECT_EQ(v.G, 0);
    EXPECT_EQ(v.B, 128);
    // A closed outline of a square is one band per side.
    std::array<glm::vec2, 4> square{glm::vec2(0.0f, 0.0f), glm::vec2(1.0f, 0.0f), glm::vec2(1.0f, 1.0f),
                                    glm::vec2(0.0f, 1.0f)};
    canvas.Clear();
    canvas.Polyline(square, 0.1f, Engine::Color::White(), true);
    EXPECT_EQ(canvas.TriangleCount(), 8u);
    // The corners are mitred, so the bands meet: the first band starts at the inner corner.
    EXPECT_NEAR(glm::length(canvas.Vertices()[0].Position - glm::vec2(0.05f, 0.05f)), 0.0f, 1e-5f);
}

} // namespace
