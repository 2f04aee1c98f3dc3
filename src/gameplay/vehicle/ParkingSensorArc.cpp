/*
 * Draws the sensor's reading as a fan of coloured segments on the ground around one corner of the
 * bus. Paint pulls distance and corner from the ParkingSensor on each call and stores nothing, so
 * the arc follows the last fixed step's measurement. Since the sensor also measures at rest, the
 * arc can show while no beep sounds.
 */
#include "gameplay/vehicle/ParkingSensorArc.hpp"

#include "gameplay/vehicle/ParkingSensor.hpp"
#include "platform/assets/ComponentRegistry.hpp"
#include "platform/engine/GameObject.hpp"
#include "platform/engine/Transform.hpp"
#include "platform/render/DrawList.hpp"

#include <glm/mat4x4.hpp>
#include <glm/trigonometric.hpp>

#include <cmath>

namespace Gameplay::Vehicle {
namespace {

constexpr Engine::Color RED{0.95f, 0.12f, 0.08f, 1.0f};
constexpr Engine::Color AMBER{1.0f, 0.68f, 0.05f, 1.0f};
constexpr Engine::Color GREEN{0.2f, 0.85f, 0.3f, 1.0f};
/// A dark rim under each segment, so the colours read on asphalt, paint and car bodies alike.
constexpr Engine::Color RIM{0.05f, 0.05f, 0.06f, 0.75f};
constexpr float RIM_WIDTH = 0.06f;
/// The gap between segments, degrees, and the steps each segment's curve is drawn in.
constexpr float GAP_DEGREES = 4.0f;
constexpr int STEPS = 3;

} // namespace

// Both limits belong to the farther zone: exactly 0.6 m is amber and exactly 1.5 m is green.
Engine::Color ParkingSensorArc::ZoneColor(float distance) {
    if (distance < RED_DISTANCE) {
        return RED;
    }
    return distance < AMBER_DISTANCE ? AMBER : GREEN;
}

void ParkingSensorArc::Paint(Engine::DrawList& canvas) const {
    const auto* sensor = GetGameObject().GetComponent<ParkingSensor>();
    // With no obstacle the distance is infinite and fails this test, so the corner, which may be
    // stale then, is not read.
    if (!sensor || !(sensor->Distance() < ParkingSensor::RANGE)) {
        return;
    }
    glm::mat4 m = GetTransform().LocalToWorldMatrix();
    // Columns 3, 0 and 2 of the matrix are position, right and forward; only x and z are kept, for
    // a view in the ground plane.
    glm::vec2 origin{m[3].x, m[3].z};
    glm::vec2 right{m[0].x, m[0].z};
    glm::vec2 forward{m[2].x, m[2].z};
    glm::vec2 corner = sensor->NearestCorner();
    auto toWorld = [&](glm::vec2 local) { return origin + right * local.x + forward * local.y; };
    // Angle 0 points the way of travel, 90° straight out to the corner's side.
    float side = corner.x < 0.0f ? -1.0f : 1.0f;
    float out = corner.y < 0.0f ? -1.0f : 1.0f;
    auto point = [&](float degrees, float radius) {
        float a = glm::radians(degrees);
        return toWorld(corner + radius * glm::vec2(side * std::sin(a), out * std::cos(a)));
    };
    Engine::Color color = ZoneColor(sensor->Distance());
    // Four gaps of 4 degrees leave 74, so each segment spans 14.8 and they start 18.8 degrees
    // apart; the last ends at 90.
    float span = (90.0f - GAP_DEGREES * static_cast<float>(SEGMENTS - 1)) / static_cast<float>(SEGMENTS);
    // The rim's width as an angle at the outer radius: 0.06 / 1.1 rad is about 3.1 degrees. It
    // must stay below GAP_DEGREES, or a segment's rim would cover the end of the colour drawn
    // before it.
    float rimDegrees = glm::degrees(RIM_WIDTH / OUTER_RADIUS);
    auto band = [&](float from, float to, float inner, float outer, Engine::Color c) {
        for (int s = 0; s < STEPS; ++s) {
            float a0 = from + (to - from) * static_cast<float>(s) / STEPS;
            float a1 = from + (to - from) * static_cast<float>(s + 1) / STEPS;
            canvas.Quad(point(a0, inner), point(a0, outer), point(a1, outer), point(a1, inner), c);
        }
    };
    for (int i = 0; i < SEGMENTS; ++i) {
        float from = static_cast<float>(i) * (span + GAP_DEGREES);
        // The rim goes first so that the colour lands on top of it.
        band(from - rimDegrees, from + span + rimDegrees, INNER_RADIUS - RIM_WIDTH, OUTER_RADIUS + RIM_WIDTH,
             RIM);
        band(from, from + span, INNER_RADIUS, OUTER_RADIUS, color);
    }
}

REGISTER_COMPONENT(ParkingSensorArc)

} // namespace Gameplay::Vehicle
