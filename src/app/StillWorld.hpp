#pragma once

#include "platform/backends/sfml/SfmlDraw.hpp"
#include "platform/backends/sfml/SfmlStillLayer.hpp"
#include "platform/render/DrawList.hpp"

#include <glm/vec2.hpp>

#include <cstdint>

namespace Engine {
class World;
} // namespace Engine
namespace Gameplay {
class WorldPainter;
} // namespace Gameplay

namespace App {

/// The still part of the world (`WorldPainter::PaintStill`) drawn once into a kept layer and laid
/// under each frame's moving part. The layer is upright and covers the view's surroundings at
/// the view's scale, square and as wide as the picture's diagonal plus a margin, so the view can
/// turn any way and travel the margin before the layer has to be made again. It is drawn again
/// only when the view's scale or the picture's size changes, when the view leaves it, or when
/// the still part painted for it differs from what it holds (a scene loaded, a bay that lit up).
/// Main thread only, with the window's GL context.
class StillWorld {
public:
    /// Paints the still part for the view `pose` in a picture of `pictureSize`, choosing the
    /// layer's area first.
    void Paint(Gameplay::WorldPainter& painter, Engine::World& world, const Engine::ViewPose& pose,
               glm::ivec2 pictureSize);
    /// Draws the layer into `image` as seen through `pose` (made again first if what `Paint`
    /// painted last differs from what it holds). Where no layer can be made (a picture larger
    /// than the GPU's textures), the still part is drawn straight into the image instead.
    void Draw(Engine::Sfml::SfmlRenderDevice& device, Engine::DeviceImageId image,
              const Engine::ViewPose& pose);
    /// The still part as `Paint` painted it last.
    const Engine::DrawList& Painted() const { return _painted; }
    /// Times the layer was drawn.
    uint64_t Builds() const { return _builds; }

private:
    Engine::Sfml::StillLayer _layer;
    Engine::DrawList _painted;
    /// What the layer holds, and for which area.
    Engine::DrawList _held;
    Engine::ViewPose _area;
    glm::ivec2 _areaSize{0, 0};
    Engine::ViewPose _heldArea;
    glm::ivec2 _heldSize{0, 0};
    bool _hasArea = false;
    uint64_t _builds = 0;
};

} // namespace App
