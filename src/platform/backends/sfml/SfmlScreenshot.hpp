#pragma once

#include <filesystem>
#include <string>

namespace Engine {
struct PixelBuffer;
}

namespace Engine::Sfml {

/// Writes an image as a PNG file (the format follows the file's extension: .png, or .bmp, .tga,
/// .jpg). False, with the reason in `problem`, for an empty image or a file that can't be
/// written. Needs no display.
bool SaveImage(const PixelBuffer& pixels, const std::filesystem::path& file, std::string& problem);

/// Reads an image file (PNG and the others above) into `pixels`; false when it can't.
bool LoadImage(const std::filesystem::path& file, PixelBuffer& pixels);

} // namespace Engine::Sfml
