#pragma once

#include "platform/backends/sfml/SfmlDraw.hpp"

#include <glm/vec2.hpp>

#include <vector>

namespace Engine {
class Camera;
class Light;
class ShapeRenderer;
class World;
} // namespace Engine

namespace App {

/// The top-down picture of a world's scenes, as flat shapes on a canvas.
///
/// Every active-and-enabled ShapeRenderer is drawn from its scene description (kind, size,
/// colour, placed by its object's transform), in ascending layer, then order, then hierarchy
/// order. What a description alone can't show is added by the component types around it:
/// - a bay (a renderer under a ParkingPlace) is painted lines in the material's "_Emission"
///   colour over a light tint of it; when the bus stands ready in it the lines double and
///   corner brackets appear outside the bay, so the state reads without colour;
/// - a bus (a renderer on a VehicleBody) gets wheels at its axles that steer with
///   `SteerAngle()`, roof, window bands, head lamps and brake lights that light with
///   `IsBraking()` (and reversing lamps);
/// - a gate's boom (the long box under a Gate) lifts with its Animator's `Progress()`,
///   foreshortened towards its hinge;
/// - obstacles (renderers on objects with a CollisionDetector) read as parked cars (boxes
///   between 1.2 and 3 m wide), traffic cones (circles) or concrete barriers (other boxes);
/// - ground (layer-0 boxes with no collider) is asphalt with painted edge lines;
/// - arrows are drawn as guidance arrows.
/// Lights glow from their objects while active and enabled. Solid shapes (layers 2 to 5) cast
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

private:
    struct Item {
        const Engine::ShapeRenderer* Renderer;
        int Layer;
        int Order;
    };

    std::vector<Item> _items;
    std::vector<const Engine::Light*> _lights;
};

} // namespace App
