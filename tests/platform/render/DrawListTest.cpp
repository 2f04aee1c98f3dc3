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

TEST(DrawListTest, RotatingTurnsOnlyWhatWasDrawnSinceAboutTheCentre) {
    Engine::DrawList list;
    list.Triangle({0, 0}, {1, 0}, {0, 1}, {1, 1, 1, 1});
    std::size_t first = list.Vertices().size();
    list.Triangle({10, 10}, {12, 10}, {10, 12}, {1, 1, 1, 1});
    // A quarter turn clockwise on a y-down screen: right becomes down.
    list.RotateFrom(first, {10, 10}, 3.14159265f / 2.0f);
    EXPECT_EQ(list.Vertices()[1].Position, glm::vec2(1, 0)) << "drawn before: untouched";
    EXPECT_NEAR(list.Vertices()[first + 1].Position.x, 10.0f, 1e-4f);
    EXPECT_NEAR(list.Vertices()[first + 1].Position.y, 12.0f, 1e-4f);
    EXPECT_NEAR(list.Vertices()[first + 2].Position.x, 8.0f, 1e-4f);
    EXPECT_NEAR(list.Vertices()[first + 2].Position.y, 10.0f, 1e-4f);
}
