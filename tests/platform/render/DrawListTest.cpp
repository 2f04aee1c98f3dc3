/*
 * Checks the triangles a 2D draw list produces, by inspecting its vertices without drawing them.
 * Shapes append vertices with a position and an 8-bit colour; with a feather set, edges gain a
 * band that fades to zero opacity. The feather is set before shapes are drawn and survives Clear,
 * while a rotation applies afterwards to vertices from a given index on.
 */
#include "platform/render/DrawList.hpp"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// A polygon of two points, a line of one point, a line without width and a glow with a negative
// radius must each leave the list empty.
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
    // Channels are limited to 0 to 1 and then rounded: 2 gives 255, -1 gives 0, and 0.5 gives
    // 127.5, rounded up to 128.
    EXPECT_EQ(v.R, 255);
    EXPECT_EQ(v.G, 0);
    EXPECT_EQ(v.B, 128);
    // A closed outline of a square is one band per side.
    std::array<glm::vec2, 4> square{glm::vec2(0.0f, 0.0f), glm::vec2(1.0f, 0.0f), glm::vec2(1.0f, 1.0f),
                                    glm::vec2(0.0f, 1.0f)};
    canvas.Clear();
    // The last argument closes the outline, adding the side from the last point to the first: four
    // sides of two triangles make eight. Half of the width of 0.1 lies inside, hence the inner
    // corner at 0.05.
    canvas.Polyline(square, 0.1f, Engine::Color::White(), true);
    EXPECT_EQ(canvas.TriangleCount(), 8u);
    // The corners are mitred, so the bands meet: the first band starts at the inner corner.
    EXPECT_NEAR(glm::length(canvas.Vertices()[0].Position - glm::vec2(0.05f, 0.05f)), 0.0f, 1e-5f);
}

// One shape to be drawn with a feather of one. Draw is a plain function pointer, so the lambdas
// given for it can't capture anything.
struct FeatherCase {
    const char* Name;
    void (*Draw)(Engine::DrawList&);
    /// The shape's own box, which its edge fade must straddle.
    Engine::DrawRect Box;
};

/// The box around the corners of the given opacity.
Engine::DrawRect BoxOf(const Engine::DrawList& list, std::uint8_t alpha) {
    // Starts inside out, so the first matching vertex sets both corners. If none matches, the size
    // comes out hugely negative and the comparisons fail.
    glm::vec2 lo(1e9f), hi(-1e9f);
    for (const auto& v : list.Vertices()) {
        if (v.A == alpha) {
            lo = glm::min(lo, v.Position);
            hi = glm::max(hi, v.Position);
        }
    }
    return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

class FeatherTest : public ::testing::TestWithParam<FeatherCase> {};

// A feathered shape keeps its size: its edge fades from solid half a feather inside to clear
// half a feather outside (a round shape's corners, mitred, reach a little further).
TEST_P(FeatherTest, TheEdgeFadesAcrossTheShapesOwnOutline) {
    const FeatherCase& c = GetParam();
    Engine::DrawList list;
    list.SetFeather(1.0f);
    c.Draw(list);
    // Opacity 255 marks the solid core and 0 the outer rim. For a box at X 10 with width 100, the
    // core starts at 10.5 and is 99 wide, and the rim starts at 9.5 and is 101 wide.
    Engine::DrawRect solid = BoxOf(list, 255);
    Engine::DrawRect clear = BoxOf(list, 0);
    EXPECT_NEAR(solid.X, c.Box.X + 0.5f, 0.02f);
    EXPECT_NEAR(solid.Width, c.Box.Width - 1.0f, 0.02f);
    EXPECT_NEAR(solid.Height, c.Box.Height - 1.0f, 0.02f);
    EXPECT_NEAR(clear.X, c.Box.X - 0.5f, 0.02f);
    EXPECT_NEAR(clear.Y, c.Box.Y - 0.5f, 0.02f);
    EXPECT_NEAR(clear.Width, c.Box.Width + 1.0f, 0.02f);
    EXPECT_NEAR(clear.Height, c.Box.Height + 1.0f, 0.02f);
}

// The shapes range from square corners to full circles, where the radius is half the side. The
// last lambda turns each case's name into the test's suffix, so names must be unique and made of
// letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Shapes, FeatherTest,
    ::testing::Values(FeatherCase{"Square",
                                  [](Engine::DrawList& l) {
                                      l.RoundedRect({10, 20, 100, 40}, 0.0f, {1, 1, 1, 1});
                                  },
                                  {10, 20, 100, 40}},
                      FeatherCase{"Rounded",
                                  [](Engine::DrawList& l) {
                                      l.RoundedRect({10, 20, 100, 40}, 12.0f, {1, 1, 1, 1});
                                  },
                                  {10, 20, 100, 40}},
                      FeatherCase{"Circle",
                                  [](Engine::DrawList& l) {
                                      l.RoundedRect({0, 0, 30, 30}, 15.0f, {1, 1, 1, 1});
                                  },
                                  {0, 0, 30, 30}},
                      FeatherCase{"Outline",
                                  [](Engine::DrawList& l) {
                                      l.RoundedOutline({10, 20, 100, 40}, 12.0f, 4.0f, {1, 1, 1, 1});
                                  },
                                  {10, 20, 100, 40}},
                      FeatherCase{"WholeRadialFill",
                                  [](Engine::DrawList& l) {
                                      std::vector<glm::vec2> outline;
                                      Engine::DrawList::RoundedOutlinePoints({0, 0, 40, 40}, 20.0f, outline);
                                      l.RadialFill(outline, {20, 20}, 1.0f, {1, 1, 1, 1});
                                  },
                                  {0, 0, 40, 40}}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(DrawListTest, AnOutlineThinnerThanTheFeatherIsFainterAndTheWorldIsNotFeathered) {
    Engine::DrawList list;
    list.SetFeather(1.0f);
    // Half a unit of width under a feather of one gives half of 255, rounded to 128.
    list.RoundedOutline({0, 0, 50, 50}, 8.0f, 0.5f, {1, 1, 1, 1});
    std::uint8_t most = 0;
    for (const auto& v : list.Vertices()) {
        most = std::max(most, v.A);
    }
    EXPECT_EQ(most, 128) << "half a pixel wide: half as opaque, with no solid core";

    // A partial radial fill fades its rim, not the edges the sweep cuts.
    list.Clear();
    std::vector<glm::vec2> outline;
    Engine::DrawList::RoundedOutlinePoints({0, 0, 40, 40}, 20.0f, outline);
    list.RadialFill(outline, {20, 20}, 0.25f, {1, 1, 1, 1});
    for (const auto& v : list.Vertices()) {
        if (v.A == 0) {
            // Clear vertices belong on the outer rim, at the radius of 20 plus half the feather.
            // If the straight cuts faded as well, some would lie nearer the centre and fail here.
            EXPECT_NEAR(glm::distance(v.Position, glm::vec2(20, 20)), 20.5f, 0.05f);
        }
    }

    // Without a feather (the world, in metres) a shape is exactly its outline.
    Engine::DrawList world;
    world.RoundedRect({0, 0, 2, 1}, 0.0f, {1, 1, 1, 1});
    EXPECT_EQ(world.TriangleCount(), 2u);
}

} // namespace

TEST(DrawListTest, RotatingTurnsOnlyWhatWasDrawnSinceAboutTheCentre) {
    Engine::DrawList list;
    list.Triangle({0, 0}, {1, 0}, {0, 1}, {1, 1, 1, 1});
    // Taken between the two shapes, so the index points at the first vertex of the second
    // triangle.
    std::size_t first = list.Vertices().size();
    list.Triangle({10, 10}, {12, 10}, {10, 12}, {1, 1, 1, 1});
    // A quarter turn clockwise on a y-down screen: right becomes down.
    list.RotateFrom(first, {10, 10}, 3.14159265f / 2.0f);
    EXPECT_EQ(list.Vertices()[1].Position, glm::vec2(1, 0)) << "drawn before: untouched";
    // The offset (2, 0) from the centre turns into (0, 2), giving (10, 12); the next corner's
    // offset (0, 2) turns into (-2, 0), giving (8, 10).
    EXPECT_NEAR(list.Vertices()[first + 1].Position.x, 10.0f, 1e-4f);
    EXPECT_NEAR(list.Vertices()[first + 1].Position.y, 12.0f, 1e-4f);
    EXPECT_NEAR(list.Vertices()[first + 2].Position.x, 8.0f, 1e-4f);
    EXPECT_NEAR(list.Vertices()[first + 2].Position.y, 10.0f, 1e-4f);
}
