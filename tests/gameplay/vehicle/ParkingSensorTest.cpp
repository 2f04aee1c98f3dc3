#include "gameplay/GameplayFixture.hpp"

#include "gameplay/vehicle/ParkingSensor.hpp"
#include "gameplay/vehicle/ParkingSensorArc.hpp"
#include "platform/audio/AudioClip.hpp"
#include "platform/audio/AudioListener.hpp"
#include "platform/backends/headless/HeadlessAudioBackend.hpp"
#include "platform/engine/Time.hpp"
#include "platform/render/DrawList.hpp"
#include "platform/vehicle/VehicleBody.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace GameplayTest {
namespace {

using Gameplay::Vehicle::ParkingSensor;
using Gameplay::Vehicle::ParkingSensorArc;

constexpr float NONE = ParkingSensor::NO_OBSTACLE;

/// A 2.5 m × 10 m bus with its sensor and arc, nose towards +z.
constexpr const char* BUS = R"({"name":"Bus","tag":"Player","components":[
    {"type":"Rigidbody","fields":{"Mass":12000}},
    {"type":"BoxCollider","fields":{"Size":[2.5,10]}},
    {"type":"VehicleBody"},
    {"type":"ParkingSensor","fields":{"_size":[2.5,10]}},
    {"type":"ParkingSensorArc","fields":{"layer":7}}]})";

/// The bus at the origin, kept where it is and rolling at a set speed: after every step it is
/// put back and given that speed along its axis (negative: backwards), whatever its brakes did.
class ParkingSensorTest : public GameplayFixture {
protected:
    ParkingSensorTest() {
        StartPhysics();
        bus = &Build(BUS);
        sensor = &Get<ParkingSensor>(*bus);
        sensor->SetSounds(&beep, &tone);
        // After each step, so every step starts from the same pose and speed.
        auto& body = Get<Engine::Rigidbody>(*bus);
        hold = world.AddFrameHook(Engine::FramePhase::FixedStep, [this, &body] {
            body.MovePosition({0.0f, 0.0f, 0.0f});
            body.SetVelocity(body.Forward() * speed);
        });
    }
    ~ParkingSensorTest() override {
        world.RemoveFrameHook(hold);
        Engine::Time::SetTimeScale(1.0f);
    }

    /// A fixed obstacle: a box (width, depth) or, with `radius`, a cone.
    void Wall(glm::vec3 at, glm::vec2 size = {6.0f, 0.5f}, bool trigger = false) {
        std::string collider = R"({"type":"BoxCollider","fields":{"Size":[)" + std::to_string(size.x) + "," +
                               std::to_string(size.y) + R"(],"IsTrigger":)" + (trigger ? "true" : "false") +
                               "}}";
        Place(collider, at);
    }
    void Cone(glm::vec3 at) { Place(R"({"type":"CircleCollider","fields":{"Radius":0.3}})", at); }
    void Place(const std::string& collider, glm::vec3 at) {
        auto& obstacle = Build(R"({"name":"Obstacle","components":[)" + collider + "]}");
        obstacle.GetTransform().SetPosition(at);
        obstacles.push_back(&obstacle);
    }
    /// Takes every obstacle away, and runs until the sensor has noticed.
    void ClearObstacles() {
        for (Engine::GameObject* obstacle : obstacles) {
            Engine::Destroy(*obstacle);
        }
        obstacles.clear();
        Step(3);
    }

    /// Beeps that sounded over `seconds` of play (each a voice of the beep clip).
    int BeepsOver(double seconds) {
        int before = sensor->BeepCount();
        int voices = 0;
        uint64_t last = 0;
        for (const auto& voice : Backend().Voices()) {
            last = std::max(last, voice.Id);
        }
        for (int frame = 0; frame < static_cast<int>(std::lround(seconds / FRAME)); ++frame) {
            Step();
            for (const auto& voice : Backend().Voices()) {
                if (voice.Clip == &beep && voice.Id > last) {
                    last = voice.Id;
                    ++voices;
                }
            }
        }
        EXPECT_EQ(voices, sensor->BeepCount() - before) << "every beep counted is heard";
        return voices;
    }
    static const Engine::HeadlessAudioBackend& Backend() {
        return dynamic_cast<const Engine::HeadlessAudioBackend&>(Engine::AudioListener::Backend());
    }

    Engine::AudioClip beep{"test/beep", 0.07};
    Engine::AudioClip tone{"test/tone", 0.5};
    Engine::GameObject* bus = nullptr;
    ParkingSensor* sensor = nullptr;
    std::vector<Engine::GameObject*> obstacles;
    float speed = 0.5f;
    int hold = 0;
};

TEST(ParkingSensorIntervalTest, BeepsComeFasterAsTheGapShrinksAndJoinIntoOneToneAtTheEnd) {
    struct Case {
        float Distance;
        float Interval;
    };
    const Case cases[] = {
        {0.0f, 0.0f},
        {0.3f, 0.0f},
        {0.31f, 0.15f + 0.75f * 0.01f / 2.2f},
        {1.4f, 0.525f},
        {2.49f, 0.9f - 0.75f * 0.01f / 2.2f},
        {2.5f, NONE},
        {40.0f, NONE},
        {NONE, NONE},
        {std::numeric_limits<float>::quiet_NaN(), NONE},
    };
    for (const Case& c : cases) {
        if (c.Interval == NONE) {
            EXPECT_EQ(ParkingSensor::BeepInterval(c.Distance), NONE) << c.Distance << " m";
        } else {
            EXPECT_NEAR(ParkingSensor::BeepInterval(c.Distance), c.Interval, 1e-5f) << c.Distance << " m";
        }
    }
}

TEST_F(ParkingSensorTest, MeasuresFromTheBumperOfTheWayOfTravelToTheNearestSolidObstacle) {
    struct Case {
        const char* Name;
        float Speed;
        std::function<void()> Scene;
        float Distance;
        float CornerX;
        float CornerZ;
    };
    // The bumpers are at z = ±5, the sides at x = ±1.25. A wall across the way is as near to
    // either corner.
    constexpr float EITHER = 0.0f;
    const Case cases[] = {
        {"a wall ahead", 0.5f,
         [this] {
             Wall({0, 0, 6.25f});
         },
         1.0f, EITHER, 5.0f},
        {"a cone dead ahead, between the corners", 0.5f,
         [this] {
             Cone({0, 0, 6.8f});
         },
         1.5f, 1.25f, 5.0f},
        // Only the corner's 30° ray meets it, 0.97 m out.
        {"a post off the left front corner", 0.5f,
         [this] {
             Wall({-1.85f, 0, 6.04f}, {0.4f, 0.4f});
         },
         0.97f, -1.25f, 5.0f},
        {"a wall behind, reversing", -0.5f,
         [this] {
             Wall({0, 0, -5.85f});
         },
         0.6f, EITHER, -5.0f},
        {"a wall behind, driving away from it", 0.5f,
         [this] {
             Wall({0, 0, -5.85f});
         },
         NONE, 0, 0},
        {"a wall ahead beyond the range", 0.5f,
         [this] {
             Wall({0, 0, 8.0f});
         },
         NONE, 0, 0},
        {"only a trigger ahead", 0.5f,
         [this] {
             Wall({0, 0, 6.25f}, {6.0f, 0.5f}, true);
         },
         NONE, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        ClearObstacles();
        c.Scene();
        speed = c.Speed;
        Step(3);
        if (c.Distance == NONE) {
            EXPECT_EQ(sensor->Distance(), NONE);
            continue;
        }
        EXPECT_NEAR(sensor->Distance(), c.Distance, 0.01f);
        if (c.CornerX == EITHER) {
            EXPECT_FLOAT_EQ(std::abs(sensor->NearestCorner().x), 1.25f);
        } else {
            EXPECT_FLOAT_EQ(sensor->NearestCorner().x, c.CornerX);
        }
        EXPECT_FLOAT_EQ(sensor->NearestCorner().y, c.CornerZ);
    }
}

TEST_F(ParkingSensorTest, BeepsAsOftenAsTheGapSaysAndHoldsOneToneWhenAllButTouching) {
    struct Case {
        float Gap;
        int Beeps;
    };
    // Over 2.5 s, one beep at once and then one per interval, counted in steps of 0.02 s:
    // 2 m → 0.74 s, 1 m → 0.40 s.
    const Case cases[] = {{2.0f, 4}, {1.0f, 7}};
    for (const Case& c : cases) {
        ClearObstacles();
        Wall({0, 0, 5.0f + c.Gap + 0.25f});
        EXPECT_EQ(BeepsOver(2.5), c.Beeps) << c.Gap << " m";
        EXPECT_FALSE(sensor->IsToneOn());
    }

    ClearObstacles();
    Wall({0, 0, 5.45f}); // 0.2 m
    EXPECT_EQ(BeepsOver(1.0), 0);
    EXPECT_TRUE(sensor->IsToneOn());

    // A pause stops the steps that measure: the tone must not hold on through it.
    Engine::Time::SetTimeScale(0.0f);
    Step();
    EXPECT_FALSE(sensor->IsToneOn());
    Engine::Time::SetTimeScale(1.0f);
    Step(2);
    EXPECT_TRUE(sensor->IsToneOn());
}

TEST_F(ParkingSensorTest, StaysSilentAtRestTooFastWithTheLevelOverAndWithTheSettingOff) {
    Wall({0, 0, 6.25f}); // 1 m ahead
    struct Case {
        const char* Name;
        std::function<void()> Set;
        bool Measures;
    };
    const Case cases[] = {
        {"standing still", [this] { speed = 0.0f; }, true},
        {"faster than 2 m/s", [this] { speed = 2.2f; }, false},
        {"the level over", [this] { Get<Engine::VehicleBody>(*bus).SetEnabled(false); }, false},
        {"the setting off",
         [this] {
             nlohmann::json off = {{"_parkingSensorEnabled", false}};
             settings.LoadFields(Engine::JsonFields(off, "settings/GameSettings.json"));
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        speed = 0.5f;
        Get<Engine::VehicleBody>(*bus).SetEnabled(true);
        Step();
        ASSERT_GT(BeepsOver(0.5), 0) << "beeping before";
        c.Set();
        Step();
        EXPECT_EQ(BeepsOver(2.0), 0);
        EXPECT_EQ(sensor->Distance() < ParkingSensor::RANGE, c.Measures);
    }
}

TEST_F(ParkingSensorTest, TheArcLiesAtTheNearestCornerInTheColourOfTheGap) {
    struct Case {
        float Gap;
        Engine::Color Color;
    };
    const Case cases[] = {
        {0.4f, ParkingSensorArc::ZoneColor(0.0f)},
        {1.0f, ParkingSensorArc::ZoneColor(ParkingSensorArc::RED_DISTANCE)},
        {2.0f, ParkingSensorArc::ZoneColor(ParkingSensorArc::AMBER_DISTANCE)},
    };
    EXPECT_NE(cases[0].Color, cases[1].Color);
    EXPECT_NE(cases[1].Color, cases[2].Color);
    EXPECT_NE(cases[0].Color, cases[2].Color);
    const auto& arc = Get<ParkingSensorArc>(*bus);
    Engine::DrawList canvas;
    arc.Paint(canvas);
    EXPECT_EQ(canvas.TriangleCount(), 0u) << "nothing in range, nothing drawn";

    // Turned to face +x, with a post off its right front corner.
    bus->GetTransform().SetEulerAngles({0.0f, 90.0f, 0.0f});
    for (const Case& c : cases) {
        ClearObstacles();
        // The right front corner is at world (5, -1.25); the post stands ahead of it.
        Wall({5.0f + c.Gap + 0.2f, 0.0f, -1.0f}, {0.4f, 0.4f});
        Step(3);
        canvas.Clear();
        arc.Paint(canvas);
        ASSERT_GT(canvas.TriangleCount(), 0u) << c.Gap;
        int inColour = 0;
        for (const Engine::DrawVertex& v : canvas.Vertices()) {
            EXPECT_NEAR(glm::length(v.Position - glm::vec2(5.0f, -1.25f)), 0.8f, 0.45f)
                << "around the corner";
            EXPECT_GE(v.Position.x, 5.0f - 0.1f) << "out from the bus, not over it";
            inColour += v.R == Engine::ColorChannel(c.Color.r) && v.G == Engine::ColorChannel(c.Color.g) &&
                        v.B == Engine::ColorChannel(c.Color.b);
        }
        EXPECT_GT(inColour, 0) << c.Gap;
    }
}

} // namespace
} // namespace GameplayTest
