/*
 * Turns float colours into 8-bit pixels and finds a pixel by column and row in one flat array.
 */
#include "platform/render/PixelBuffer.hpp"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace Engine {
namespace {

// Clamping comes before scaling, so out-of-range channels don't wrap: 1.5 gives 255 and -0.2 gives
// 0. A channel of 0.5 scales to 127.5, which `lround` takes up to 128.
uint8_t ToByte(float channel) {
    return static_cast<uint8_t>(std::lround(std::clamp(channel, 0.0f, 1.0f) * 255.0f));
}

} // namespace

Pixel Pixel::FromColor(Color color) {
    return {ToByte(color.r), ToByte(color.g), ToByte(color.b), ToByte(color.a)};
}

// Negative sizes become 0 before the pixel count is worked out from the members, which are
// declared ahead of `Pixels` and so set first.
PixelBuffer::PixelBuffer(int width, int height, Pixel fill)
    : Width(std::max(width, 0))
    , Height(std::max(height, 0))
    , Pixels(static_cast<size_t>(Width) * static_cast<size_t>(Height), fill) {}

Pixel& PixelBuffer::At(int x, int y) {
    assert(x >= 0 && x < Width && y >= 0 && y < Height);
    return Pixels[static_cast<size_t>(y) * static_cast<size_t>(Width) + static_cast<size_t>(x)];
}

const Pixel& PixelBuffer::At(int x, int y) const {
    assert(x >= 0 && x < Width && y >= 0 && y < Height);
    return Pixels[static_cast<size_t>(y) * static_cast<size_t>(Width) + static_cast<size_t>(x)];
}

} // namespace Engine
