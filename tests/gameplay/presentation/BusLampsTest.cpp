// The bus shows what its driver does: indicators blink on the side it steers hard to, brake
// lights light while braking, reversing lamps in reverse.
#include "gameplay/presentation/WorldPainter.hpp"

#include "platform/assets/ObjectBuilder.hpp"
#include "platform/assets/ObjectTemplate.hpp"
#include "platform/engine/GameObject.hpp"
#include "platform/engine/Transform.hpp"
#include "platform/input/Input.hpp"
#include "platform/input/InputState.hpp"
#include "platform/render/DrawList.hpp"
#include "platform/render/ShapeRenderer.hpp"
#include "platform/vehicle/VehicleBody.hpp"

#include "platform/physics/PhysicsFixture.hpp"

#include <gtest/gtest.h>
#include <glm/mat4x4.hpp>
#include <nlohmann/json.hpp>

namespace {

using Engine::Key;

// A blue bus, so no lamp colour is mistaken for its paint.
const char* const BUS = R"({
  "name": "Bus", "tag": "Player",
  "components": [
    {"type": "Rigidbody", "fields": {"Type": "Dynamic", "Mass": 12000}},
    {"type": "BoxCollider", "fields": {"Size": [2.55, 12.0], "Friction": 0.5}},
    {"type": "VehicleBody"},
    {"type": "ShapeRenderer", "fields": {"shape": "box", "size": [2.55, 12.0], "color": [0.2, 0.4, 0.8, 1],
                                         "layer": 5, "visual": "bus"}}
  ]})";

/// Lit lamps the picture shows, by where they are on the bus.
struct Lamps {
    int LeftAmber = 0;
    int RightAmber = 0;
    int BrightRed = 0;
    int RearWhite = 0;
};

class BusLampsTest : public PhysicsTest::PhysicsFixture {
protected:
    BusLampsTest()
        : tmpl("templates/buses/Test", "Test.json", nlohmann::json::parse(BUS)) {
        Engine::Input::SetState(&input);
        auto& object = Engine::ObjectBuilder::Instantiate(world, tmpl, nullptr);
        bus = object.GetComponent<Engine::VehicleBody>();
        shape = object.GetComponent<Engine::ShapeRenderer>();
    }

    /// The lamps lit in the bus's picture at the game time `seconds`.
    Lamps Seen(double seconds) {
        canvas.Clear();
        Gameplay::WorldPainter::PaintShape(*shape, Gameplay::WorldLook::Kind::Day, seconds, canvas);
        glm::mat4 toLocal = glm::inverse(shape->GetTransform().LocalToWorldMatrix());
        Lamps lamps;
        for (const Engine::DrawVertex& v : canvas.Vertices()) {
            glm::vec4 p = toLocal * glm::vec4(v.Position.x, 0.0f, v.Position.y, 1.0f);
            if (v.R == 255 && v.G >= 170 && v.G <= 185 && v.B < 40) {
                (p.x > 0.0f ? lamps.RightAmber : lamps.LeftAmber) += 1;
            }
            if (v.R == 255 && v.G < 40 && v.B < 40) {
                ++lamps.BrightRed;
            }
            if (v.R == 255 && v.G == 255 && v.B == 255 && p.z < -5.5f) {
                ++lamps.RearWhite;
            }
        }
        return lamps;
    }

    Engine::InputState input;
    Engine::ObjectTemplate tmpl;
    Engine::VehicleBody* bus = nullptr;
    Engine::ShapeRenderer* shape = nullptr;
    Engine::DrawList canvas;
};

TEST_F(BusLampsTest, IndicatorsBlinkOnTheSideTheBusSteersHardTo) {
    Lamps still = Seen(0.1);
    EXPECT_EQ(still.LeftAmber + still.RightAmber, 0) << "no indicator while the wheels are straight";

    input.KeyDown(Key::D);
    RunFor(0.2);  // 9 degrees of 30: not yet hard
    Lamps gentle = Seen(0.1);
    EXPECT_EQ(gentle.LeftAmber + gentle.RightAmber, 0) << "a gentle turn does not blink";

    RunFor(0.6);
    ASSERT_GT(bus->SteerAngle(), 20.0f);
    Lamps on = Seen(0.1);
    EXPECT_GT(on.RightAmber, 0);
    EXPECT_EQ(on.LeftAmber, 0);
    Lamps off = Seen(0.6);
    EXPECT_EQ(off.RightAmber, 0) << "blinking: dark in the other half of the beat";
}

TEST_F(BusLampsTest, BrakeLightsWhileBrakingReversingLampsInReverse) {
    EXPECT_EQ(Seen(0.1).BrightRed, 0);
    EXPECT_EQ(Seen(0.1).RearWhite, 0);
    input.KeyDown(Key::W);
    RunFor(2.0);
    input.KeyUp(Key::W);
    input.KeyDown(Key::S);
    RunFor(0.1);
    ASSERT_TRUE(bus->IsBraking());
    Lamps braking = Seen(0.1);
    EXPECT_GT(braking.BrightRed, 0);
    EXPECT_EQ(braking.RearWhite, 0);

    // Held on, the pedal stops the bus and then drives it backwards.
    RunFor(6.0);
    ASSERT_TRUE(bus->IsReversing());
    EXPECT_GT(Seen(0.1).RearWhite, 0);
}

} // namespace
