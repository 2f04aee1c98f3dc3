/*
 * Paints two bus templates into draw lists at the same scale and compares the bounding boxes of
 * their vertices. The boxes tell whether the city bus stays inside its 600 by 160 picture, lies
 * flat, and is shorter than the coach.
 */
#include "ui/helpers/BusPreviewPainter.hpp"

#include "platform/assets/AssetDatabase.hpp"
#include "platform/assets/ObjectTemplate.hpp"
#include "platform/render/DrawList.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

namespace {

// Starts inside out, so the first vertex sets all four sides; an empty list would leave Left
// greater than Right.
struct Extent {
    float Left = std::numeric_limits<float>::max();
    float Right = std::numeric_limits<float>::lowest();
    float Top = std::numeric_limits<float>::max();
    float Bottom = std::numeric_limits<float>::lowest();
};

Extent ExtentOf(const Engine::DrawList& list) {
    Extent e;
    for (const auto& v : list.Vertices()) {
        e.Left = std::min(e.Left, v.Position.x);
        e.Right = std::max(e.Right, v.Position.x);
        e.Top = std::min(e.Top, v.Position.y);
        e.Bottom = std::max(e.Bottom, v.Position.y);
    }
    return e;
}

TEST(BusPreviewPainter, DrawsEachBusLyingDownInsideItsPictureAtOneScaleSoTheCoachIsLonger) {
    Engine::AssetDatabase assets(BUSBAY_SOURCE_ASSETS);
    Engine::DrawList city;
    Engine::DrawList coach;
    UI::Helpers::BusPreviewPainter::Paint(assets.Template("templates/buses/CityBus"), 36.0f, 600, 160, city);
    UI::Helpers::BusPreviewPainter::Paint(assets.Template("templates/buses/Coach"), 36.0f, 600, 160, coach);
    ASSERT_GT(city.TriangleCount(), 0u);
    Extent a = ExtentOf(city);
    Extent b = ExtentOf(coach);
    EXPECT_GE(a.Left, 0.0f);
    EXPECT_LE(a.Right, 600.0f);
    EXPECT_GE(a.Top, 0.0f);
    EXPECT_LE(a.Bottom, 160.0f);
    EXPECT_GT(a.Right - a.Left, a.Bottom - a.Top) << "lying down, nose to the right";
    // At 36 units a metre, 3 m are 108 units. The check asks for more than 2.5 m, or 90 units,
    // which leaves 18 units of slack.
    EXPECT_GT(b.Right - b.Left, a.Right - a.Left + 36.0f * 2.5f) << "the coach is 3 m longer";
}

} // namespace
