/*
 * Counts painted triangles to check that an obstacle's picture follows its authored visual. The
 * world is painted first with no obstacle, as the base count, then with a plain box, then with a
 * car built from the same components. Pose and picture size stay fixed and the canvas is shared,
 * so the counts differ only by what was placed in the world.
 */
#include "app/WorldPainter.hpp"

#include "harness/WorldFixture.hpp"
#include "platform/assets/ObjectBuilder.hpp"
#include "platform/engine/GameObject.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>

namespace {

class WorldPainterTest : public Testing::WorldFixture {
protected:
    /// Triangles the painter draws for the world as it is, seen from a fixed point.
    std::size_t Triangles() {
        Engine::Sfml::ViewPose pose;
        pose.ViewHeight = 40.0f;
        painter.Paint(world, pose, {1280, 720}, canvas);
        return canvas.TriangleCount();
    }
    /// A car-sized obstacle on layer 1 (no shadow), drawn as `visual` says.
    Engine::GameObject& Obstacle(const std::string& visual) {
        // An empty visual leaves the field out altogether instead of writing an empty string,
        // which is the case the plain box stands for.
        std::string fields = R"({"shape": "box", "size": [1.9, 4.6], "layer": 1)" +
                             (visual.empty() ? std::string() : R"(, "visual": ")" + visual + "\"") + "}";
        Engine::ObjectTemplate tmpl("templates/Test", "Test.json",
                                    nlohmann::json::parse(R"({"name": "Car",
            "components": [{"type": "CollisionDetector"}, {"type": "ShapeRenderer", "fields": )" +
                                                          fields + "}]}"));
        return Engine::ObjectBuilder::Instantiate(world, tmpl, nullptr);
    }

    App::WorldPainter painter;
    Engine::DrawList canvas;
};

TEST_F(WorldPainterTest, TheAuthoredVisualDecidesTheDrawingNotTheComponentsAround) {
    std::size_t grass = Triangles();
    Engine::GameObject& plain = Obstacle("");
    EXPECT_EQ(Triangles(), grass + 2) << "an obstacle without a visual is its plain box";
    Engine::Destroy(plain);
    // Stepped before the next count, so that the plain box's two triangles are out of it.
    Step();
    Obstacle("car");
    EXPECT_GT(Triangles(), grass + 10) << "the car visual has wheels, windows and lamps";
}

} // namespace
