/*
 * Models a GPU by bookkeeping: a map holds each image as one flat colour or as a pixel buffer that
 * hides that colour. Clear and Blit replace an image's contents, Upload gives it pixels, and Draw
 * is only counted. ReadPixels returns whichever form the image holds as a buffer. Calls that name
 * an unknown image change nothing.
 */
#include "platform/backends/headless/HeadlessRenderDevice.hpp"

#include "platform/render/DefaultRenderDevice.hpp"
#include "platform/render/DrawList.hpp"

namespace Engine {
namespace {

/// `source` scaled onto `width` × `height` pixels, each destination pixel taking the source
/// pixel under its top-left corner.
PixelBuffer ScaleNearest(const PixelBuffer& source, int width, int height) {
    if (source.Width == width && source.Height == height) {
        return source;
    }
    PixelBuffer out(width, height);
    for (int y = 0; y < height; ++y) {
        // Multiplies in 64 bits so large sizes can't overflow. Going from 4 rows to 2 reads rows 0
        // and 2; from 2 to 4 reads 0, 0, 1, 1. The result stays below the source height because y
        // is below the height.
        const int sy = static_cast<int>(static_cast<int64_t>(y) * source.Height / height);
        for (int x = 0; x < width; ++x) {
            const int sx = static_cast<int>(static_cast<int64_t>(x) * source.Width / width);
            out.At(x, y) = source.At(sx, sy);
        }
    }
    return out;
}

} // namespace

DeviceImageId HeadlessRenderDevice::CreateImage(int width, int height, int depthBits) {
    // Refusing empty sizes also keeps ScaleNearest from dividing by zero when a blit targets the
    // image.
    if (width < 1 || height < 1) {
        return NO_DEVICE_IMAGE;
    }
    const DeviceImageId id = _nextId++;
    _images.emplace(id, Image{width, height, depthBits, Color{}, std::nullopt});
    return id;
}

void HeadlessRenderDevice::ReleaseImage(DeviceImageId image) {
    _images.erase(image);
}

void HeadlessRenderDevice::Clear(DeviceImageId image, Color color) {
    auto it = _images.find(image);
    if (it == _images.end()) {
        return;
    }
    it->second.Fill = color;
    it->second.Pixels.reset();
}

void HeadlessRenderDevice::Blit(DeviceImageId source, DeviceImageId destination, const Material* material,
                                int pass) {
    auto from = _images.find(source);
    auto to = _images.find(destination);
    if (from == _images.end() || to == _images.end()) {
        return;
    }
    ++_blitCount;
    _blits.push_back(BlitRecord{source, destination, material, material ? pass : -1});
    // One record goes for each one added past the limit, so the 4097th blit pushes out the first.
    if (_blits.size() > MAX_RECORDED_BLITS) {
        _blits.pop_front();
    }
    Image& target = to->second;
    target.Fill = from->second.Fill;
    if (from->second.Pixels) {
        // The scaled buffer is complete before it is assigned, so an image blitted onto itself
        // keeps its pixels.
        target.Pixels = ScaleNearest(*from->second.Pixels, target.Width, target.Height);
    } else {
        // Pixels left from before would go on hiding the new colour.
        target.Pixels.reset();
    }
}

void HeadlessRenderDevice::Draw(DeviceImageId image, const DrawList& list) {
    if (_images.find(image) == _images.end()) {
        return;
    }
    ++_drawCount;
    _lastDraw = DrawRecord{image, list.Batches().size(), list.TriangleCount()};
}

void HeadlessRenderDevice::Upload(DeviceImageId image, const PixelBuffer& pixels) {
    auto it = _images.find(image);
    // The size must match exactly, since ReadPixels hands the stored buffer back unscaled.
    if (it == _images.end() || pixels.Width != it->second.Width || pixels.Height != it->second.Height) {
        return;
    }
    it->second.Pixels = pixels;
}

PixelBuffer HeadlessRenderDevice::ReadPixels(DeviceImageId image) const {
    const Image* found = Find(image);
    if (!found) {
        return {};
    }
    if (found->Pixels) {
        return *found->Pixels;
    }
    // A flat image gets a pixel buffer only here, when someone reads it.
    return PixelBuffer(found->Width, found->Height, Pixel::FromColor(found->Fill));
}

const HeadlessRenderDevice::Image* HeadlessRenderDevice::Find(DeviceImageId image) const {
    auto it = _images.find(image);
    return it == _images.end() ? nullptr : &it->second;
}

std::unique_ptr<IRenderDevice> MakeDefaultRenderDevice() {
    return std::make_unique<HeadlessRenderDevice>();
}

} // namespace Engine
