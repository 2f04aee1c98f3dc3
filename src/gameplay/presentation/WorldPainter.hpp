#pragma once

#include "gameplay/WorldLook.hpp"
#include "platform/render/DrawList.hpp"
#include "platform/render/ViewPose.hpp"

#include <glm/vec2.hpp>

#include <vector>

namespace Engine {
class Camera;
class CanvasRenderer;
class Light;
class ShapeRenderer;
class World;
} // namespace Engine

namespace Gameplay {

/// The top-down picture of a world's scenes, as flat shapes on a draw list (world metres).
///
/// Every active-and-enabled ShapeRenderer is drawn from its scene description (kind, size,
/// colour, placed by its object's transform), in ascending layer, then order, then hierarchy
/// order, as its authored visual (`ShapeRenderer::Visual`) says:
/// - plain: the shape as described;
/// - ground: asphalt with a fine grain and patches, painted edge lines and a kerb around it;
/// - bay: worn painted lines in the material's "_Emission" colour over a light tint of it; when
///   the bus stands ready in it (the ParkingPlace on the renderer's parent) the lines double and
///   corner brackets appear outside the bay, so the state reads without colour;
/// - wall, car, cone, pillar: a concrete barrier, a parked car, a traffic cone, a pillar;
/// - gateBar: a gate's boom that lifts with its gate's Animator `Progress()` (on the renderer's
///   parent), foreshortened towards its hinge;
/// - bus: the VehicleBody's bus with wheels that steer, roof units, doors, mirrors, indicators
///   that blink while it steers hard, brake lights while braking and reversing lamps in
///   reverse; without a VehicleBody a parked bus, unlit;
/// - guide: a guidance arrow with a pale rim.
/// Every solid drawing keeps inside its shape's outline and reaches its edges, so what looks
/// solid is what collides. Every active-and-enabled CanvasRenderer paints itself among them (it
/// casts no shadow). Lights glow from their objects while active and enabled. Solid shapes
/// (layers 2 to 5) cast soft shadows onto the ground and markings. Grass with shrubs and trees
/// (or a depot's concrete yard) surrounds the lots, trees kept well clear of every lot.
///
/// How it all looks follows the WorldLook on the active scene's root ("day" without one): a
/// city lot by day, a depot, or night, when the ground is dark, the bus's head lamps and the
/// parked cars' lamps light the ground and the bays' markings glow.
///
/// The picture comes in two parts so a window can keep the first: `PaintStill` draws what never
/// moves (ground, markings, kerbs, grass, trees, walls, pillars, parked cars and buses, unlit)
/// and `PaintMoving` what does (the bus and everything on it, gates' booms, guidance, lights,
/// bays' ready state, canvas renderers); `Paint` draws both in that order. Main thread only; a
/// steady frame allocates nothing.
class WorldPainter {
public:
    /// The view of the camera: the VehicleCameraRig on its object when it has one and the rig has
    /// placed the view, else straight down from the camera's position.
    static Engine::ViewPose PoseOf(const Engine::Camera& camera);

    /// Clears `canvas` and paints the world's scenes (the persistent one, then the active one)
    /// as seen through `pose` in a picture of `pictureSize` pixels: `PaintStill`, then
    /// `PaintMoving`.
    void Paint(Engine::World& world, const Engine::ViewPose& pose, glm::ivec2 pictureSize,
               Engine::DrawList& canvas);
    /// Adds what never moves onto `canvas`. The pose only sets how far the plain backdrop
    /// reaches; everything else is placed in the world.
    void PaintStill(Engine::World& world, const Engine::ViewPose& pose, glm::ivec2 pictureSize,
                    Engine::DrawList& canvas);
    /// Adds what moves, blinks or changes with the game's state onto `canvas`.
    void PaintMoving(Engine::World& world, const Engine::ViewPose& pose, glm::ivec2 pictureSize,
                     Engine::DrawList& canvas);

    /// One shape renderer as it stands, without its shadow and lights, in the look `look` at
    /// the game time `seconds` (for blinking lamps): what the world's picture shows of it.
    static void PaintShape(const Engine::ShapeRenderer& renderer, WorldLook::Kind look, double seconds,
                           Engine::DrawList& canvas);

    /// What a bus shape drawn apart from a live bus shows (a ghost of one): its axles along its
    /// local z (metres), and whether it is the rear half of an articulated bus (one unsteered axle
    /// at `TrailerAxle`, no nose) or the front half that pulls one (no lamps at its back).
    struct BusFigure {
        float FrontAxle = 3.3f;
        float RearAxle = -2.6f;
        bool Trailer = false;
        float TrailerAxle = -1.0f;
        bool Pulls = false;
    };
    /// A `bus` shape renderer drawn as `figure` says, wheels straight and lamps unlit, without
    /// its shadow and lights: the shape of the bus without the bus's state.
    static void PaintBusShape(const Engine::ShapeRenderer& renderer, const BusFigure& figure,
                              WorldLook::Kind look, double seconds, Engine::DrawList& canvas);

private:
    /// A shape renderer or a canvas renderer (the other is null).
    struct Item {
        const Engine::ShapeRenderer* Renderer;
        const Engine::CanvasRenderer* Painter;
        int Layer;
        int Order;
        /// Hierarchy order, which decides between equal layers and orders.
        int Index;
        bool Moving;
    };

    void Collect(Engine::World& world);
    void StillPart(const Engine::ViewPose& pose, glm::ivec2 pictureSize, Engine::DrawList& canvas);
    void MovingPart(Engine::DrawList& canvas);

    std::vector<Item> _items;
    std::vector<const Engine::Light*> _lights;
    std::vector<const Engine::ShapeRenderer*> _grounds;
    WorldLook::Kind _look = WorldLook::Kind::Day;
    double _seconds = 0.0;
};

} // namespace Gameplay
