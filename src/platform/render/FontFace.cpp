/*
 * Loads a font through FreeType and rasterises its glyphs on demand into one atlas that drawing
 * code can texture from. A glyph request looks in the cache, and on a miss sets the face's size,
 * renders the glyph, finds it a spot in the atlas and copies its coverage there. Line metrics are
 * cached separately, per size. The FreeType face holds a single current size, so sizes are set
 * through one method that remembers the last.
 */
#include "platform/render/FontFace.hpp"

#include "platform/engine/Log.hpp"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>

namespace Engine {
namespace {

constexpr int PADDING = 1;
/// A face starts with a strip a few lines of text high and doubles it as glyphs fill it: a
/// screen's texts use a hundred rows or so, and every row costs 4 KiB here and again on the GPU.
constexpr int INITIAL_ATLAS_HEIGHT = 32;

// The size takes the low 12 bits, so it must stay below 4096 or it would run into the codepoint;
// callers clamp it to 1024 first. Codepoint 65 at size 16 gives 65 * 4096 + 16 = 266256.
uint64_t GlyphKey(char32_t codepoint, int pixelSize) {
    return (static_cast<uint64_t>(codepoint) << 12) | static_cast<uint64_t>(pixelSize);
}

} // namespace

struct FontFace::Impl {
    FT_Library Library = nullptr;
    FT_Face Face = nullptr;

    ~Impl() {
        // The face goes first: closing the library also frees its faces, which would leave this
        // pointer dangling. The null checks cover a load that threw halfway.
        if (Face) {
            FT_Done_Face(Face);
        }
        if (Library) {
            FT_Done_FreeType(Library);
        }
    }
};

std::unique_ptr<FontFace> FontFace::Load(const std::filesystem::path& file) {
    auto impl = std::make_unique<Impl>();
    if (FT_Init_FreeType(&impl->Library) != 0) {
        throw FontError("can't read the font file " + file.string() + ": FreeType did not start");
    }
    // The error code overload keeps a filesystem failure from throwing its own exception type, so
    // it ends in the FontError below.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) {
        throw FontError("can't read the font file " + file.string() + ": there is no such file");
    }
    if (FT_New_Face(impl->Library, file.c_str(), 0, &impl->Face) != 0) {
        throw FontError("can't read the font file " + file.string() + ": not a font FreeType can read");
    }
    if (FT_Select_Charmap(impl->Face, FT_ENCODING_UNICODE) != 0) {
        throw FontError("can't read the font file " + file.string() + ": it has no Unicode character map");
    }
    return std::unique_ptr<FontFace>(new FontFace(file, std::move(impl)));
}

FontFace::FontFace(std::filesystem::path file, std::unique_ptr<Impl> impl)
    : _file(std::move(file))
    , _impl(std::move(impl))
    , _atlas(ATLAS_WIDTH, INITIAL_ATLAS_HEIGHT, Pixel{255, 255, 255, 0}) {
    _glyphs.reserve(512);
}

FontFace::~FontFace() = default;

void FontFace::UseSize(int pixelSize) {
    if (_currentSize != pixelSize) {
        FT_Set_Pixel_Sizes(_impl->Face, 0, static_cast<FT_UInt>(pixelSize));
        _currentSize = pixelSize;
    }
}

bool FontFace::HasGlyph(char32_t codepoint) const {
    return FT_Get_Char_Index(_impl->Face, codepoint) != 0;
}

// FreeType gives metrics in 1/64 pixel: an ascender of 950 is 14.84, rounded to 15.
float FontFace::Ascent(int pixelSize) {
    pixelSize = std::clamp(pixelSize, 1, 1024);
    auto it = _sizes.find(pixelSize);
    if (it == _sizes.end()) {
        UseSize(pixelSize);
        const FT_Size_Metrics& m = _impl->Face->size->metrics;
        it = _sizes
                 .emplace(pixelSize, SizeMetrics{std::round(static_cast<float>(m.ascender) / 64.0f),
                                                 std::round(static_cast<float>(m.height) / 64.0f)})
                 .first;
    }
    return it->second.Ascent;
}

float FontFace::LineHeight(int pixelSize) {
    // Called for its side effect: it stores both metrics for the clamped size, so the lookup below
    // finds a filled entry.
    Ascent(pixelSize);
    return _sizes[std::clamp(pixelSize, 1, 1024)].LineHeight;
}

// Shelf packing: glyphs go left to right, and one that doesn't fit the row starts a new shelf
// below the tallest glyph of the last. On an empty atlas a 10 x 12 glyph lands at (1, 1), and the
// next one starts at column 12.
bool FontFace::Place(int width, int height, glm::ivec2& at) {
    if (width + PADDING > ATLAS_WIDTH) {
        return false;
    }
    if (_shelfX + width + PADDING > ATLAS_WIDTH) {
        _shelfY += _shelfHeight;
        _shelfX = 0;
        _shelfHeight = 0;
    }
    while (_shelfY + height + PADDING > _atlas.Height) {
        int grown = _atlas.Height * 2;
        if (grown > MAX_ATLAS_HEIGHT) {
            return false;
        }
        // Rows are stored top down, so growing keeps every placed glyph where it is.
        _atlas.Pixels.resize(static_cast<std::size_t>(ATLAS_WIDTH) * static_cast<std::size_t>(grown),
                             Pixel{255, 255, 255, 0});
        _atlas.Height = grown;
    }
    at = {_shelfX + PADDING, _shelfY + PADDING};
    _shelfX += width + PADDING;
    _shelfHeight = std::max(_shelfHeight, height + PADDING);
    return true;
}

const Glyph& FontFace::GetGlyph(char32_t codepoint, int pixelSize) {
    pixelSize = std::clamp(pixelSize, 1, 1024);
    uint64_t key = GlyphKey(codepoint, pixelSize);
    if (auto it = _glyphs.find(key); it != _glyphs.end()) {
        return it->second;
    }
    Glyph glyph;
    UseSize(pixelSize);
    FT_Face face = _impl->Face;
    FT_UInt index = FT_Get_Char_Index(face, codepoint);
    // A glyph that fails to load or render is still cached, with zero advance and size, so it
    // isn't tried again.
    if (FT_Load_Glyph(face, index, FT_LOAD_TARGET_LIGHT) == 0 &&
        FT_Render_Glyph(face->glyph, FT_RENDER_MODE_LIGHT) == 0) {
        const FT_GlyphSlot slot = face->glyph;
        // Set before the bitmap is looked at, so a space, which has no pixels, still moves the
        // pen.
        glyph.Advance = std::round(static_cast<float>(slot->advance.x) / 64.0f);
        const FT_Bitmap& bitmap = slot->bitmap;
        int w = static_cast<int>(bitmap.width);
        int h = static_cast<int>(bitmap.rows);
        glm::ivec2 at{0, 0};
        if (w > 0 && h > 0 && bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
            if (Place(w, h, at)) {
                for (int y = 0; y < h; ++y) {
                    // Rows are stepped by the pitch, which may differ from the width and is
                    // signed.
                    const unsigned char* row = bitmap.buffer + static_cast<std::ptrdiff_t>(y) * bitmap.pitch;
                    for (int x = 0; x < w; ++x) {
                        _atlas.At(at.x + x, at.y + y).a = row[x];
                    }
                }
                // FreeType measures the top upwards from the baseline, so it is negated for y
                // down: 12 above becomes -12.
                glyph.Offset = {static_cast<float>(slot->bitmap_left), -static_cast<float>(slot->bitmap_top)};
                glyph.Size = {static_cast<float>(w), static_cast<float>(h)};
                glyph.Uv = {static_cast<float>(at.x), static_cast<float>(at.y), static_cast<float>(w),
                            static_cast<float>(h)};
                ++_version;
            } else {
                Log::Error("The glyph atlas of " + _file.filename().string() +
                           " is full: some text is not drawn");
            }
        }
    }
    // Rehashing an unordered_map doesn't move its elements, so references handed out earlier
    // survive this insertion.
    return _glyphs.emplace(key, glyph).first->second;
}

} // namespace Engine
