/*
 * Tests how the painter turns a world's objects into triangles, by painting into draw lists and
 * inspecting them. Triangle counts show which drawing a visual selects, and vertex order shows
 * what lies over what, since later triangles cover earlier ones. Tests that paint into `canvas`
 * more than once rely on each Paint starting it afresh.
 */
#include "gameplay/presentation/WorldPainter.hpp"

#include "harness/WorldFixture.hpp"
#include "platform/assets/ObjectBuilder.hpp"
#include "platform/engine/GameObject.hpp"
#include "platform/render/CanvasRenderer.hpp"
#include "platform/render/DrawList.hpp"
#include "platform/render/ShapeRenderer.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

/// Paints one triangle in its own colour.
class Marker final : public Engine::CanvasRenderer {
    BUSBAY_COMPONENT(Marker)
public:
    explicit Marker(Engine::Color color)
        : _color(color) {}
    void Paint(Engine::DrawList& canvas) const override {
        canvas.Triangle({0.0f, 0.0f}, {1.0f, 0.0f}, {0.0f, 1.0f}, _color);
    }

private:
    Engine::Color _color;
};

class WorldPainterTest : public Testing::WorldFixture {
protected:
    /// Triangles the painter draws for the world as it is, seen from a fixed point.
    std::size_t Triangles() {
        // The view is the same on each call, so a change in the count comes from the world's
        // content.
        Engine::ViewPose pose;
        pose.ViewHeight = 40.0f;
        painter.Paint(world, pose, {1280, 720}, canvas);
        return canvas.TriangleCount();
    }
    /// A car-sized obstacle on `layer` (1: no shadow), drawn as `visual` says.
    Engine::GameObject& Obstacle(const std::string& visual, int layer = 1) {
        // An empty `visual` leaves the key out altogether instead of writing an empty one. The
        // CollisionDetector is there either way, so it cannot be what selects the drawing.
        std::string fields = R"({"shape": "box", "size": [1.9, 4.6], "layer": )" + std::to_string(layer) +
                             (visual.empty() ? std::string() : R"(, "visual": ")" + visual + "\"") + "}";
        Engine::ObjectTemplate tmpl("templates/Test", "Test.json",
                                    nlohmann::json::parse(R"({"name": "Car",
            "components": [{"type": "CollisionDetector"}, {"type": "ShapeRenderer", "fields": )" +
                                                          fields + "}]}"));
        return Engine::ObjectBuilder::Instantiate(world, tmpl, nullptr);
    }

    Gameplay::WorldPainter painter;
    Engine::DrawList canvas;
};

TEST_F(WorldPainterTest, TheAuthoredVisualDecidesTheDrawingNotTheComponentsAround) {
    std::size_t grass = Triangles();
    Engine::GameObject& plain = Obstacle("");
    EXPECT_EQ(Triangles(), grass + 2) << "an obstacle without a visual is its plain box";
    // The box has to be gone before the car is counted, or its two triangles would add to the
    // car's.
    Engine::Destroy(plain);
    Step();
    Obstacle("car");
    EXPECT_GT(Triangles(), grass + 10) << "the car visual has wheels, windows and lamps";
}

TEST_F(WorldPainterTest, TheStillPartAndTheMovingPartMakeTheWholePicture) {
    Obstacle("car", 2);
    Engine::GameObject& boom = Obstacle("gateBar", 4);
    boom.GetTransform().SetPosition({6.0f, 0.0f, 0.0f});
    Engine::ViewPose pose;
    Engine::DrawList still;
    Engine::DrawList moving;
    painter.PaintStill(world, pose, {1280, 720}, still);
    painter.PaintMoving(world, pose, {1280, 720}, moving);
    painter.Paint(world, pose, {1280, 720}, canvas);
    // Vectors compare element by element, so this checks order as well as content: a triangle
    // painted in both parts, or in neither, breaks the equality.
    std::vector<Engine::DrawVertex> both = still.Vertices();
    both.insert(both.end(), moving.Vertices().begin(), moving.Vertices().end());
    EXPECT_EQ(canvas.Vertices(), both) << "the whole picture is the still part, then the moving part";
    // The boom moves with its gate: it is drawn in the moving part only, the parked car in the
    // still part only.
    auto reaches = [](const Engine::DrawList& list, float fromX) {
        // Looks for a vertex in a strip 2 m wide. The boom, 1.9 m wide about x = 6, begins at 5.05
        // and so falls between 4 and 6; the car about x = 0 would fall between -1 and 1.
        return std::any_of(list.Vertices().begin(), list.Vertices().end(), [fromX](const Engine::DrawVertex& v) {
            return std::abs(v.Position.y) < 2.0f && v.Position.x > fromX && v.Position.x < fromX + 2.0f;
        });
    };
    EXPECT_TRUE(reaches(moving, 4.0f));
    EXPECT_FALSE(reaches(moving, -1.0f)) << "the parked car is not painted again each frame";
}

TEST_F(WorldPainterTest, ACanvasRendererPaintsItselfInLayerOrderWhileActiveAndEnabled) {
    constexpr Engine::Color MAGENTA{1.0f, 0.0f, 1.0f, 1.0f};
    auto& object = world.CreateGameObject("Gauge");
    auto& marker = object.AddComponent<Marker>(MAGENTA);
    auto& plate = object.AddComponent<Engine::ShapeRenderer>();
    // The marker lies over the plate one layer down, whatever the order they were added in.
    marker.SetLayer(3);
    plate.SetLayer(2);
    // The first magenta vertex is later compared with the last opaque white one, so the marker
    // must come after all the white, not just some of it. Both searches give -1 when nothing
    // matches.
    auto magentaAt = [this] {
        const auto& v = canvas.Vertices();
        for (std::size_t i = 0; i < v.size(); ++i) {
            if (v[i].R == 255 && v[i].G == 0 && v[i].B == 255) {
                return static_cast<long>(i);
            }
        }
        return -1L;
    };
    auto whiteAt = [this] {
        const auto& v = canvas.Vertices();
        // Testing before decrementing keeps the unsigned index from wrapping below zero, and an
        // empty list skips the loop.
        for (std::size_t i = v.size(); i-- > 0;) {
            if (v[i].R == 255 && v[i].G == 255 && v[i].B == 255 && v[i].A == 255) {
                return static_cast<long>(i);
            }
        }
        return -1L;
    };
    Triangles();
    ASSERT_GE(magentaAt(), 0);
    EXPECT_GT(magentaAt(), whiteAt()) << "over the plate";

    marker.SetEnabled(false);
    Triangles();
    EXPECT_EQ(magentaAt(), -1) << "disabled, not painted";
}

} // namespace
