/*
 * Moves pictures between a PixelBuffer and image files through an sf::Image in main memory,
 * copying the pixels as raw bytes both ways.
 */
#include "platform/backends/sfml/SfmlScreenshot.hpp"

#include "platform/render/PixelBuffer.hpp"

#include <SFML/Graphics/Image.hpp>

#include <cstring>

namespace Engine::Sfml {

static_assert(sizeof(Pixel) == 4, "a Pixel is four bytes, as sf::Image keeps them");

bool SaveImage(const PixelBuffer& pixels, const std::filesystem::path& file, std::string& problem) {
    // The count has to match because `create` gets a bare pointer and reads Width × Height × 4
    // bytes from it: a 3 × 2 picture needs 6 pixels, 24 bytes.
    if (pixels.Width <= 0 || pixels.Height <= 0 ||
        pixels.Pixels.size() != static_cast<size_t>(pixels.Width) * static_cast<size_t>(pixels.Height)) {
        problem = "there is no picture to save";
        return false;
    }
    sf::Image image;
    image.create(static_cast<unsigned>(pixels.Width), static_cast<unsigned>(pixels.Height),
                 reinterpret_cast<const sf::Uint8*>(pixels.Pixels.data()));
    if (!image.saveToFile(file.string())) {
        problem = "can't write " + file.string();
        return false;
    }
    return true;
}

bool LoadImage(const std::filesystem::path& file, PixelBuffer& pixels) {
    sf::Image image;
    if (!image.loadFromFile(file.string())) {
        return false;
    }
    auto size = image.getSize();
    // Filled aside and moved over at the end, so a load that fails leaves the caller's picture as
    // it was.
    PixelBuffer loaded(static_cast<int>(size.x), static_cast<int>(size.y));
    std::memcpy(loaded.Pixels.data(), image.getPixelsPtr(), loaded.Pixels.size() * sizeof(Pixel));
    pixels = std::move(loaded);
    return true;
}

} // namespace Engine::Sfml
