#pragma once

#include "platform/engine/Color.hpp"
#include "platform/render/PixelBuffer.hpp"

#include <cstddef>
#include <cstdint>

namespace Engine {

class DrawList;
class Material;

/// An image that lives on a render device. Ids are never reused within a run, so a stale id
/// simply names nothing; `NO_DEVICE_IMAGE` (0) is never handed out.
using DeviceImageId = uint64_t;
inline constexpr DeviceImageId NO_DEVICE_IMAGE = 0;

/// Where images are drawn. The game never talks to it: `RenderTexture` creates and releases its
/// device image, `Graphics` blits and clears through the device that `Graphics::SetDevice` chose
/// once for the run. The headless device keeps every image's size and records every blit without
/// a display; the desktop device draws with the GPU. Main thread only.
///
/// Every call naming an id the device does not know (released, or from another device) is
/// ignored, and read-back gives an empty buffer.
class IRenderDevice {
public:
    virtual ~IRenderDevice() = default;

    /// A new image of `width` × `height` pixels (both at least 1), with a depth buffer of
    /// `depthBits` bits when that is above 0, cleared to transparent black. NO_DEVICE_IMAGE
    /// when the device could not make it.
    virtual DeviceImageId CreateImage(int width, int height, int depthBits) = 0;
    /// Frees the image at once.
    virtual void ReleaseImage(DeviceImageId image) = 0;

    /// Fills every pixel of the image with `color`.
    virtual void Clear(DeviceImageId image, Color color) = 0;
    /// Draws `source` over the whole of `destination`, replacing its pixels (stretched when the
    /// sizes differ). With a material, through pass `pass` of its shader (0 <= pass <
    /// `material->PassCount()`, checked by the caller); with none (`pass` is then -1), a plain
    /// copy. The material is read during the call only.
    virtual void Blit(DeviceImageId source, DeviceImageId destination, const Material* material,
                      int pass) = 0;

    /// Draws the list's triangles over the image, in its pixel coordinates (top-left origin, y
    /// down): each batch alpha blended with its texture and clip, then the light layer added.
    /// Smooth edges come from the list's feathering. The list is read during the call only.
    virtual void Draw(DeviceImageId image, const DrawList& list) = 0;
    /// The interface over the image as it is shown: drawn like `Draw`, except that a device may
    /// keep the list and lay it over the image only when it shows or reads the image, leaving
    /// the image's own pixels as they were. Then a later frame can lay another interface over
    /// the same picture without making the picture again. A new call replaces the interface
    /// kept for the image (an empty list removes it); any other drawing into the image drops
    /// it. By default, drawn into the image at once (an empty list draws nothing).
    virtual void DrawInterface(DeviceImageId image, const DrawList& list);

    /// Replaces the image's pixels with `pixels`, which must have the image's size (otherwise
    /// ignored). For tests and for pictures made on the CPU.
    virtual void Upload(DeviceImageId image, const PixelBuffer& pixels) = 0;
    /// The image's pixels now (for tests and screenshots).
    virtual PixelBuffer ReadPixels(DeviceImageId image) const = 0;

    /// Images created and not yet released.
    virtual size_t ImageCount() const = 0;
};

} // namespace Engine
