#pragma once

namespace Engine {

class RenderTexture;

/// The after-render hook: a component on a camera's object that implements this is called each
/// time the camera has rendered the world, to turn that picture into the one shown (a post
/// effect). It must write the whole of `destination`, typically with `Graphics::Blit`; leaving
/// it untouched shows whatever it held before.
///
/// Order: the camera's active-and-enabled listeners are called in component order, each one's
/// destination being the next one's source; the first gets the world image, the last writes
/// the screen image. Listeners that say they change nothing this frame are skipped; with none
/// left, the world image itself is shown. Both textures are created and live only during the call; don't keep
/// them.
class IRenderImageListener {
public:
    virtual void OnRenderImage(RenderTexture& source, RenderTexture& destination) = 0;
    /// Whether this frame's call would change the picture. A listener that would only copy its
    /// source answers false and is skipped, so an unchanged picture costs no copy.
    virtual bool ChangesImage() const { return true; }

protected:
    ~IRenderImageListener() = default;
};

} // namespace Engine
