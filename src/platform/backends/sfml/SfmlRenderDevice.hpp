#pragma once

#include "platform/render/IRenderDevice.hpp"

#include <memory>
#include <string>

namespace sf {
class RenderTarget;
class RenderTexture;
} // namespace sf

namespace Engine {
struct ViewPose;
}

namespace Engine::Sfml {

/// The desktop's render device: every image is an SFML render texture on the GPU (linear
/// filtering, so shader passes can sample between texels), every blit draws the source as one
/// textured quad over the whole destination with blending off (the destination's pixels are
/// replaced, alpha included), through the material's pass as a GLSL fragment shader (see
/// `ShaderPass` for the uniforms a pass can read).
///
/// Each pass is compiled on its first use and kept for the device's life. A pass that does not
/// compile, or a GPU without shaders, is logged once and drawn as a plain copy, so the picture
/// still arrives.
///
/// SFML ends the process when it has no X display, so the constructor checks for one before
/// touching SFML and throws std::runtime_error without it. Make the device after the window
/// (or without one: SFML then uses a hidden context) and give it back
/// (`Graphics::SetDevice(nullptr)`) before the display goes. Main thread only.
class SfmlRenderDevice final : public IRenderDevice {
public:
    /// Whether an X display can be opened now (DISPLAY is set and a connection is accepted),
    /// without touching SFML. When not, `reason` (if given) says why. The first connection that
    /// works stays open for the run, so the X server never resets under SFML between uses.
    static bool IsDisplayAvailable(std::string* reason = nullptr);

    /// The drawing threads Mesa's software renderer is asked for, for a window of `width` ×
    /// `height` pixels on a machine of `cores` cores: one per 600,000 pixels (rounded up), at
    /// least 1, at most the cores and at most 6. Each thread costs a hand-off per frame; a
    /// small window is drawn in time by fewer of them, for less CPU in all.
    static int DrawingThreadsFor(int width, int height, unsigned cores);
    /// Asks the software renderer for `DrawingThreadsFor` this window and this machine, unless the
    /// player set LP_NUM_THREADS. Only the first GL context of the run reads it: call it before.
    static void ChooseDrawingThreads(int width, int height);

    SfmlRenderDevice();
    ~SfmlRenderDevice() override;
    SfmlRenderDevice(const SfmlRenderDevice&) = delete;
    SfmlRenderDevice& operator=(const SfmlRenderDevice&) = delete;

    DeviceImageId CreateImage(int width, int height, int depthBits) override;
    void ReleaseImage(DeviceImageId image) override;
    void Clear(DeviceImageId image, Color color) override;
    void Blit(DeviceImageId source, DeviceImageId destination, const Material* material, int pass) override;
    /// Straight onto the image (see ListPainter).
    void Draw(DeviceImageId image, const DrawList& list) override;
    /// Kept, not drawn into the image: `DrawInterfaceOver` lays it over the image where it is
    /// shown, and `ReadPixels` over what it reads. One image keeps an interface at a time.
    void DrawInterface(DeviceImageId image, const DrawList& list) override;
    void Upload(DeviceImageId image, const PixelBuffer& pixels) override;
    PixelBuffer ReadPixels(DeviceImageId image) const override;
    size_t ImageCount() const override;

    /// Draws a canvas of the ground plane over `image` as seen through `pose`, as `DrawCanvas`
    /// does. A new image's clear and every `Clear` wait until something needs the image's
    /// pixels (a blit out of it, reading it, drawing onto it, showing it as a texture), and so
    /// does this canvas when the image was only cleared since (a copy of it is kept). Shown
    /// before that (`DrawWaitingOnto`), the clear and the canvas go straight into the window and
    /// the image is never drawn, nor its memory written: one full-screen copy less per frame.
    /// Clearing or releasing the image drops what waits.
    void DrawCanvasLater(DeviceImageId image, const DrawList& canvas, const ViewPose& pose);
    /// When `image` is only a clear and a canvas over it that wait, and `target` is the image's
    /// size: `target` cleared and the canvas drawn onto it, the same pixels as the image would
    /// hold; they still wait for the image. Else false, nothing drawn.
    bool DrawWaitingOnto(DeviceImageId image, sf::RenderTarget& target);
    /// The SFML target behind a device image, for presenting it (a drawing that waits is made
    /// first); null for an unknown id. Owned by the device, alive until the image is released.
    sf::RenderTexture* Target(DeviceImageId image);
    /// The same target, for drawing into (the backend's drawing of the world): the image's kept
    /// interface is dropped, as by any drawing. Whoever draws calls `display()` when done.
    sf::RenderTexture* DrawTarget(DeviceImageId image);
    /// Lays the interface kept for `image` over `target`, where the image has just been drawn
    /// stretched to the target's size; nothing when the image keeps none.
    void DrawInterfaceOver(DeviceImageId image, sf::RenderTarget& target);
    /// Whether the GPU runs shader passes (else every pass is a plain copy).
    bool ShadersAvailable() const;

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

} // namespace Engine::Sfml
