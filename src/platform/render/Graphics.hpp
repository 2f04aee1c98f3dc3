#pragma once

#include "platform/engine/Color.hpp"
#include "platform/render/PixelBuffer.hpp"

#include <memory>

namespace Engine {

class DrawList;
class IRenderDevice;
class Material;
class RenderTexture;

/// Drawing images onto images, on the render device of the current engine context (the
/// headless device until the program chooses another). Main thread only.
class Graphics {
public:
    Graphics() = delete;

    /// The device every texture lives on.
    static IRenderDevice& Device();
    /// Chooses the device (null: a fresh headless device). Every created texture is released
    /// first (its device image belongs to the old device; it is created again on its next use)
    /// and the free temporaries are dropped. The program sets its device before the first frame
    /// and sets null before it ends, so the GPU images go while the display still exists.
    static void SetDevice(std::unique_ptr<IRenderDevice> device);

    /// Copies `source` over the whole of `destination` (stretched when the sizes differ),
    /// replacing its pixels. Both textures are created first when they are not.
    /// - No material, or a material without shader passes: a plain copy (`pass` is ignored).
    /// - `pass` 0 .. PassCount() - 1: through that one pass of the material's shader.
    /// - `pass` -1: through every pass in order, each drawing `source` onto `destination` (so
    ///   only the last one shows unless the passes blend); a chain of passes that build on each
    ///   other is blitted pass by pass, through intermediate textures, by its caller.
    /// Throws std::invalid_argument when `source` and `destination` are the same texture, and
    /// std::out_of_range for a pass the material does not have.
    static void Blit(RenderTexture& source, RenderTexture& destination, const Material* material = nullptr,
                     int pass = -1);
    static void Blit(RenderTexture& source, RenderTexture& destination, const Material& material,
                     int pass = -1) {
        Blit(source, destination, &material, pass);
    }

    /// Fills every pixel of `target` with `color` (creating it first).
    static void Clear(RenderTexture& target, Color color);
    /// Draws `list` over `target` in its pixel coordinates (creating it first); see
    /// IRenderDevice::Draw.
    static void Draw(RenderTexture& target, const DrawList& list);
    /// Lays `list` over `target` as the interface of the picture shown (creating it first); see
    /// IRenderDevice::DrawInterface.
    static void DrawInterface(RenderTexture& target, const DrawList& list);
    /// Replaces `target`'s pixels (creating it first); ignored unless `pixels` has its size.
    static void Upload(RenderTexture& target, const PixelBuffer& pixels);
    /// `target`'s pixels; an empty buffer when it is not created.
    static PixelBuffer ReadPixels(const RenderTexture& target);

private:
    friend class RenderTexture;

    /// The current engine context's device, or null when no context is running.
    static IRenderDevice* TryDevice();
};

} // namespace Engine
