#pragma once

#include "platform/engine/Color.hpp"

#include <cstdint>
#include <vector>

namespace Engine {

/// One 8-bit-per-channel RGBA pixel, as images are read back from the device.
struct Pixel {
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
    uint8_t a = 0;

    friend bool operator==(const Pixel&, const Pixel&) = default;

    /// Each channel of `color` held in 0..1 and rounded to the nearest of 0..255.
    static Pixel FromColor(Color color);
};

/// The pixels of an image in memory: `Width` × `Height` pixels, rows from the top of the image
/// down, each row from left to right. A value type; what devices read back and what tests upload.
struct PixelBuffer {
    int Width = 0;
    int Height = 0;
    /// Width × Height pixels, row by row.
    std::vector<Pixel> Pixels;

    PixelBuffer() = default;
    /// An image of that size filled with one colour.
    PixelBuffer(int width, int height, Pixel fill = {});

    /// The pixel at column x, row y (0, 0 is the top left). No bounds check beyond an assert.
    Pixel& At(int x, int y);
    const Pixel& At(int x, int y) const;

    friend bool operator==(const PixelBuffer&, const PixelBuffer&) = default;
};

} // namespace Engine
