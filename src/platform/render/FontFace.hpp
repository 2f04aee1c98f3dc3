#pragma once

#include "platform/render/DrawList.hpp"
#include "platform/render/PixelBuffer.hpp"

#include <glm/vec2.hpp>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <unordered_map>

namespace Engine {

/// A font file that cannot be used; the message names the file.
class FontError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// One glyph of a face at one pixel size, as laid out and drawn.
struct Glyph {
    /// How far the pen moves on after it, pixels.
    float Advance = 0.0f;
    /// From the pen on the baseline to the top-left corner of the glyph's picture (y down), and
    /// the picture's size, pixels. Empty for blanks.
    glm::vec2 Offset{0.0f, 0.0f};
    glm::vec2 Size{0.0f, 0.0f};
    /// The picture in the face's atlas, texels.
    DrawRect Uv;
};

/// A font file (OpenType or TrueType), read with FreeType, with its glyphs rasterised on demand
/// at whole pixel sizes into one atlas of white pixels whose alpha is the coverage. The same
/// metrics in every backend: the headless run lays text out exactly as the window does (it needs
/// no display). Glyphs are kept for the face's life, so steady frames allocate nothing.
/// Main thread only.
class FontFace final : public DrawTextureSource {
public:
    /// Throws FontError ("can't read the font file PATH: ...") for a missing or unreadable file.
    static std::unique_ptr<FontFace> Load(const std::filesystem::path& file);
    ~FontFace() override;
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    const std::filesystem::path& File() const { return _file; }

    /// The glyph for `codepoint` at `pixelSize` (1 .. 1024, clamped). A codepoint the face lacks
    /// gives its "missing" glyph. The reference stays valid for the face's life.
    const Glyph& GetGlyph(char32_t codepoint, int pixelSize);
    bool HasGlyph(char32_t codepoint) const;
    /// Baseline below the top of a line, and the distance between baselines, pixels.
    float Ascent(int pixelSize);
    float LineHeight(int pixelSize);

    uint64_t Version() const override { return _version; }
    const PixelBuffer& Pixels() const override { return _atlas; }

    /// The atlas's size, texels.
    static constexpr int ATLAS_WIDTH = 1024;
    static constexpr int MAX_ATLAS_HEIGHT = 4096;

private:
    struct Impl;
    struct SizeMetrics {
        float Ascent = 0.0f;
        float LineHeight = 0.0f;
    };

    FontFace(std::filesystem::path file, std::unique_ptr<Impl> impl);
    void UseSize(int pixelSize);
    bool Place(int width, int height, glm::ivec2& at);

    std::filesystem::path _file;
    std::unique_ptr<Impl> _impl;
    int _currentSize = 0;
    std::unordered_map<uint64_t, Glyph> _glyphs;
    std::unordered_map<int, SizeMetrics> _sizes;
    PixelBuffer _atlas;
    uint64_t _version = 1;
    // Shelf packing: the current shelf's top, its height and the next free column.
    int _shelfY = 0;
    int _shelfHeight = 0;
    int _shelfX = 0;
};

} // namespace Engine
