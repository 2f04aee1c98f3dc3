#pragma once

#include "platform/render/DrawList.hpp"

#include <glm/vec2.hpp>

#include <string_view>
#include <vector>

namespace Engine {

class FontFace;

enum class TextAlign { Left, Centre, Right };
enum class TextVerticalAlign { Top, Middle, Bottom };

/// How a text is set into its box.
struct TextSettings {
    int PixelSize = 16;
    TextAlign Align = TextAlign::Left;
    TextVerticalAlign VerticalAlign = TextVerticalAlign::Top;
    /// Break lines at spaces to stay within the box's width (explicit newlines always break).
    bool Wrap = false;
    /// Shrink the size, down to MinPixelSize, until the text fits the box.
    bool ShrinkToFit = false;
    int MinPixelSize = 8;
    /// Times the face's line height.
    float LineSpacing = 1.0f;

    friend bool operator==(const TextSettings&, const TextSettings&) = default;
};

/// One glyph placed in the box: where its picture goes (pixels from the box's top-left,
/// whole pixels so text stays crisp) and where it is in the face's atlas.
struct PlacedGlyph {
    DrawRect Rect;
    DrawRect Uv;
};

/// A text shaped into a box of `box` pixels: the glyphs placed, the size used (after
/// shrinking), the lines and the size the text takes. Kept by a Text component and made again
/// only when the text, the face, the settings or the box change.
struct ShapedText {
    std::vector<PlacedGlyph> Glyphs;
    int PixelSize = 0;
    int Lines = 0;
    glm::vec2 Extent{0.0f, 0.0f};
};

/// Shapes UTF-8 `text` (malformed bytes are skipped) with `face` into `out` (whose memory is
/// reused). Left to right, no kerning or ligatures.
void ShapeText(std::string_view text, FontFace& face, const TextSettings& settings, glm::vec2 box,
               ShapedText& out);

} // namespace Engine
