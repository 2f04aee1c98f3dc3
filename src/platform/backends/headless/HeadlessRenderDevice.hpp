#pragma once

#include "platform/render/IRenderDevice.hpp"

#include <deque>
#include <map>
#include <optional>

namespace Engine {

/// The render device of headless runs and tests: no display, no GPU. It keeps every image's
/// size and records every blit (source, destination, material, pass), so a test can count the
/// copies and passes a frame made. Shader passes are recorded, not run.
///
/// Read-back is kept cheap so a headless game never touches pixel memory: an image is one flat
/// colour (transparent black when created, the colour of the last `Clear`) until pixels are
/// uploaded into it; a blit — plain or through a pass — gives the destination the source's
/// contents (flat colour or pixels, scaled to the nearest pixel when the sizes differ). So
/// `ReadPixels` shows what travelled down a chain of blits.
class HeadlessRenderDevice final : public IRenderDevice {
public:
    /// One recorded blit. `Material` is null for a plain copy (`Pass` is then -1); it points at
    /// the material the blit was given, which may be gone by the time a test reads the record.
    struct BlitRecord {
        DeviceImageId Source = NO_DEVICE_IMAGE;
        DeviceImageId Destination = NO_DEVICE_IMAGE;
        const Engine::Material* Material = nullptr;
        int Pass = -1;

        friend bool operator==(const BlitRecord&, const BlitRecord&) = default;
    };

    /// What the device keeps of one image.
    struct Image {
        int Width = 0;
        int Height = 0;
        int DepthBits = 0;
        /// The colour of every pixel while no pixels have been uploaded into the image's contents.
        Color Fill{};
        /// The image's own pixels, when some were uploaded (or blitted in from such an image).
        std::optional<PixelBuffer> Pixels;
    };

    /// What the device keeps of the last draw-list draw: the image, and the batches and
    /// triangles it had (the list itself is not copied).
    struct DrawRecord {
        DeviceImageId Image = NO_DEVICE_IMAGE;
        size_t Batches = 0;
        size_t Triangles = 0;
    };

    /// The most recent blits kept in `Blits()`; older ones are dropped (still counted).
    static constexpr size_t MAX_RECORDED_BLITS = 4096;

    DeviceImageId CreateImage(int width, int height, int depthBits) override;
    void ReleaseImage(DeviceImageId image) override;
    void Clear(DeviceImageId image, Color color) override;
    void Blit(DeviceImageId source, DeviceImageId destination, const Material* material, int pass) override;
    /// Records the draw; the image's contents do not change (a headless image stays flat).
    void Draw(DeviceImageId image, const DrawList& list) override;
    void Upload(DeviceImageId image, const PixelBuffer& pixels) override;
    PixelBuffer ReadPixels(DeviceImageId image) const override;
    size_t ImageCount() const override { return _images.size(); }

    /// The image, or null once released (or never made here).
    const Image* Find(DeviceImageId image) const;

    /// The blits since the last `ClearBlits`, oldest first (at most MAX_RECORDED_BLITS).
    const std::deque<BlitRecord>& Blits() const { return _blits; }
    /// Every blit since the device was made, including those no longer recorded.
    uint64_t BlitCount() const { return _blitCount; }
    /// Forgets the recorded blits (the count goes on).
    void ClearBlits() { _blits.clear(); }

    /// Draw-list draws since the device was made, and the last of them.
    uint64_t DrawCount() const { return _drawCount; }
    const DrawRecord& LastDraw() const { return _lastDraw; }

private:
    std::map<DeviceImageId, Image> _images;
    std::deque<BlitRecord> _blits;
    uint64_t _blitCount = 0;
    uint64_t _drawCount = 0;
    DrawRecord _lastDraw;
    DeviceImageId _nextId = 1;
};

} // namespace Engine
