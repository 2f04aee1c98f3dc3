/*
 * Checks, with a real installed font, that packing many more glyphs into the atlas leaves an
 * earlier glyph's picture intact. One small glyph is fetched and its pixels copied out, then
 * enough large capitals are requested to make the atlas taller, and the same Uv is read again. The
 * copy has to be taken first, since the test compares pixels from before and after the growth.
 * Where the font is not installed the test is skipped.
 */
#include "platform/render/FontFace.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <vector>

namespace {

/// The interface's text face, from the font package the game depends on.
const std::filesystem::path INTER_REGULAR = "/usr/share/fonts/opentype/inter/Inter-Regular.otf";

std::unique_ptr<Engine::FontFace> LoadInterRegular() {
    std::error_code ec;
    // The error_code overload turns a failed lookup into false instead of an exception, so the
    // caller sees nullptr and skips.
    if (!std::filesystem::is_regular_file(INTER_REGULAR, ec)) {
        return nullptr;
    }
    return Engine::FontFace::Load(INTER_REGULAR);
}

/// A glyph's picture, cut out of the atlas at its Uv.
std::vector<Engine::Pixel> AtlasPictureOf(const Engine::FontFace& face, const Engine::Glyph& glyph) {
    std::vector<Engine::Pixel> picture;
    const Engine::PixelBuffer& atlas = face.Pixels();
    // Uv is measured in atlas pixels here, not in fractions of the atlas, so growth does not
    // change its meaning.
    for (int y = 0; y < static_cast<int>(glyph.Uv.Height); ++y) {
        for (int x = 0; x < static_cast<int>(glyph.Uv.Width); ++x) {
            picture.push_back(atlas.At(static_cast<int>(glyph.Uv.X) + x, static_cast<int>(glyph.Uv.Y) + y));
        }
    }
    return picture;
}

} // namespace

TEST(FontFaceTest, AnAtlasThatGrowsKeepsEveryGlyphWhereItsUvSays) {
    auto face = LoadInterRegular();
    if (!face) {
        GTEST_SKIP() << INTER_REGULAR << " is not installed";
    }
    const int startHeight = face->Pixels().Height;
    // This reference is read again after 130 more GetGlyph calls (5 sizes of 26 capitals), so the
    // test also relies on a glyph's address surviving later additions.
    const Engine::Glyph& first = face->GetGlyph(U'g', 24);
    const std::vector<Engine::Pixel> before = AtlasPictureOf(*face, first);
    ASSERT_FALSE(before.empty());
    // Large capitals fill shelf after shelf, so the atlas grows.
    std::vector<const Engine::Glyph*> big;
    for (int size = 60; size <= 140; size += 20) {
        for (char32_t c = U'A'; c <= U'Z'; ++c) {
            big.push_back(&face->GetGlyph(c, size));
        }
    }
    const Engine::PixelBuffer& atlas = face->Pixels();
    ASSERT_GT(atlas.Height, startHeight);
    EXPECT_EQ(atlas.Pixels.size(), static_cast<size_t>(atlas.Width) * static_cast<size_t>(atlas.Height));
    EXPECT_EQ(AtlasPictureOf(*face, first), before);
    for (const Engine::Glyph* glyph : big) {
        ASSERT_GT(glyph->Uv.Width, 0.0f);
        EXPECT_LE(glyph->Uv.Y + glyph->Uv.Height, static_cast<float>(atlas.Height));
        EXPECT_LE(glyph->Uv.X + glyph->Uv.Width, static_cast<float>(atlas.Width));
    }
}
