#pragma once

#include "platform/backends/sfml/SfmlDraw.hpp"

#include <glm/vec2.hpp>

#include <memory>

namespace Engine::Sfml {

class SfmlRenderDevice;

/// A picture of the ground plane kept between frames: a draw list drawn once into a render
/// texture covering an upright (heading 0) area of the world, then laid into each frame's
/// picture, turned and shifted as the frame's view asks. Main thread only, with the device's GL
/// context; give it back before the device goes.
class StillLayer {
public:
    StillLayer();
    ~StillLayer();
    StillLayer(const StillLayer&) = delete;
    StillLayer& operator=(const StillLayer&) = delete;

    /// Draws `list` into the layer: the world area that `area` shows (its heading is ignored) in
    /// a picture of `size` pixels, over a transparent picture. The texture is made again only when
    /// the size changes. False when the texture can't be made (the layer then holds nothing).
    bool Build(const DrawList& list, const ViewPose& area, glm::ivec2 size);
    /// Lays the layer into `image` as seen through `pose`, replacing what is under it (blending
    /// off: the layer is opaque where it was painted). Nothing before the first Build.
    void DrawInto(SfmlRenderDevice& device, DeviceImageId image, const ViewPose& pose) const;
    /// Lets go of the texture (its memory); the next Build makes it again.
    void Release();
    bool IsBuilt() const;

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

} // namespace Engine::Sfml
