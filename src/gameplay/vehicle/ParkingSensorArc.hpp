#pragma once

#include "platform/engine/Color.hpp"
#include "platform/render/CanvasRenderer.hpp"

namespace Gameplay::Vehicle {

class ParkingSensor;

/// The parking sensor's reading drawn in the world: a small arc of segments at the bus's corner
/// nearest the obstacle, fanning from the way of travel round to that side, in the colour of
/// the gap (`ZoneColor`). Nothing is drawn while the sensor hears nothing. Reads the
/// ParkingSensor on its own object (none: it draws nothing). Authored fields: the Renderer's
/// (`layer` above the bus's, so the arc lies on top).
class ParkingSensorArc final : public Engine::CanvasRenderer {
    BUSBAY_COMPONENT(ParkingSensorArc)
public:
    /// Nearer than this, metres, the arc is red; nearer than AMBER_DISTANCE amber; else green.
    static constexpr float RED_DISTANCE = 0.6f;
    static constexpr float AMBER_DISTANCE = 1.5f;
    static constexpr int SEGMENTS = 5;
    /// The arc's band, metres from the corner.
    static constexpr float INNER_RADIUS = 0.45f;
    static constexpr float OUTER_RADIUS = 1.1f;

    static Engine::Color ZoneColor(float distance);

    void Paint(Engine::DrawList& canvas) const override;
};

} // namespace Gameplay::Vehicle
