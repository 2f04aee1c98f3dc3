#pragma once

#include "platform/backends/sfml/SfmlDraw.hpp"

#include <glm/vec2.hpp>

#include <vector>

namespace Engine {
class Camera;
class CanvasRenderer;
class Light;
class ShapeRenderer;
class World;
} // namespace Engine

namespace App {

/// The top-down picture of a world's scenes, as flat shapes on a canvas.
///
/// Every active-and-enabled ShapeRenderer is drawn from its scene description (kind, size,
/// colour, placed by its object's transform), in ascending layer, then order, then hierarchy
/// order, as its authored visual (`ShapeRenderer::Visual`) says:
/// - plain: the shape as described;
/// - ground: asphalt with painted edge lines;
/// - bay: painted lines in the material's "_Emission" colour over a light tint of it; when the
///   bus stands ready in it (the ParkingPlace on the renderer's parent) the lines double and
///   corner brackets appear outside the bay, so the state reads without colour;
/// - wall, car, cone: a concrete barrier, a parked car, a traffic cone;
/// - gateBar: a gate's boom that lifts with its gate's Animator `Progress()` (on the renderer's
///   parent), foreshortened towards its hinge;
/// - bus: wheels at its axles that steer with the VehicleBody's `SteerAngle()`, roof, window
///   bands, head lamps and brake lights that light with `IsBraking()` (and reversing lamps);
/// - guide: a guidance arrow with a pale rim.
/// Every active-and-enabled CanvasRenderer paints itself among them, in the same order (it casts
/// no shadow). Lights glow from their objects while active and enabled. Solid shapes (layers 2 to 5) cast
/// soft shadows onto the ground and markings. Main thread only.
class WorldPainter {
public:
    /// The view of the camera: the VehicleCameraRig on its object when it has one and the rig has
    /// placed the view, else straight down from the camera's position.
    static Engine::Sfml::ViewPose PoseOf(const Engine::Camera& camera);

    /// Clears `canvas` and paints the world's scenes (the persistent one, then the active one)
    /// as seen through `pose` in a picture of `pictureSize` pixels (for the background's reach).
    void Paint(Engine::World& world, const Engine::Sfml::ViewPose& pose, glm::ivec2 pictureSize,
               Engine::DrawList& canvas);
    /// The part of `Paint` that stands still: the grass, the ground, markings, walls, parked cars
    /// and their shadows; what a picture of it kept between frames can stand for. Clears `canvas`.
    void PaintStill(Engine::World& world, const Engine::Sfml::ViewPose& pose, glm::ivec2 pictureSize,
                    Engine::DrawList& canvas);
    /// The rest of `Paint`, to draw over the still part: whatever has a rigid body or an animator
    /// (on its object or above it), the bus, gate booms, the guide, canvas renderers and lights.
    /// Clears `canvas`.
    void PaintMoving(Engine::World& world, const Engine::Sfml::ViewPose& pose, glm::ivec2 pictureSize,
                     Engine::DrawList& canvas);

    /// Whether `Paint` draws this renderer with the still part of the world.
    static bool IsStill(const Engine::ShapeRenderer& renderer);

private:
    enum class Part { Everything, Still, Moving };
    void PaintPart(Engine::World& world, const Engine::Sfml::ViewPose& pose, glm::ivec2 pictureSize,
                   Engine::DrawList& canvas, Part part);

    /// A shape renderer or a canvas renderer (the other is null).
    struct Item {
        const Engine::ShapeRenderer* Renderer;
        const Engine::CanvasRenderer* Painter;
        int Layer;
        int Order;
        bool Still;
    };

    std::vector<Item> _items;
    std::vector<const Engine::Light*> _lights;
};

} // namespace App
