/*
 * Turns a UTF-8 string into glyph rectangles placed inside a box. The text is decoded once to
 * codepoints; then the advances are read from the face at the current size, the lines are broken
 * and the block is measured. With shrinking on, those later steps repeat one pixel smaller until
 * the block fits or the minimum size is reached. Glyphs are placed after that, from the lines and
 * advances of the last pass, so the reported size, extent and glyphs agree.
 */
#include "platform/ui/TextLayout.hpp"

#include "platform/engine/EngineContext.hpp"
#include "platform/render/FontFace.hpp"
#include "platform/ui/Icons.hpp"

#include <algorithm>
#include <cmath>

namespace Engine {
namespace {

// A half-open range [First, End) of codepoint indices, with its width in pixels.
struct Line {
    std::size_t First = 0;
    std::size_t End = 0;
    float Width = 0.0f;
};

/// Scratch kept between calls by the engine context, so shaping a text again allocates nothing.
struct Scratch {
    std::vector<char32_t> Codepoints;
    std::vector<float> Advances;
    std::vector<Line> Lines;
};

/// The current context's scratch; `spare` stands in when no context runs.
Scratch& TheScratch(Scratch& spare) {
    EngineContext* context = EngineContext::TryCurrent();
    return context ? context->Locals().Get<Scratch>() : spare;
}

void Decode(std::string_view text, std::vector<char32_t>& out) {
    out.clear();
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t n = 0;
        char32_t c = DecodeUtf8(text.substr(i), n);
        // Nothing was decoded here: step over one byte, or the loop would stay on it.
        if (n == 0) {
            ++i;
            continue;
        }
        out.push_back(c);
        i += n;
    }
}

/// Breaks the codepoints into lines within `maxWidth` (a negative width: no wrapping).
void BreakLines(const std::vector<char32_t>& cps, const std::vector<float>& advances, float maxWidth,
                std::vector<Line>& lines) {
    lines.clear();
    Line line;
    // The largest index value stands for "no space to break at on this line yet".
    std::size_t lastSpace = static_cast<std::size_t>(-1);
    float widthAtSpace = 0.0f;
    for (std::size_t i = 0; i < cps.size(); ++i) {
        char32_t c = cps[i];
        // The newline belongs to neither line. Text that ends in one gets an empty last line:
        // "a\n" makes [0,1) and [2,2).
        if (c == U'\n') {
            line.End = i;
            lines.push_back(line);
            line = Line{i + 1, i + 1, 0.0f};
            lastSpace = static_cast<std::size_t>(-1);
            continue;
        }
        if (c == U' ') {
            lastSpace = i;
            // Taken before the space's own advance is added, so a line broken here is measured
            // without it.
            widthAtSpace = line.Width;
        }
        line.Width += advances[i];
        // A space may overhang, and a word with no space before it stays whole even when too wide.
        // With advances of 10 and a limit of 45, "ab cde" overflows at 'd' (50): the line [0,2)
        // closes at width 20 and the next starts at 'c' with 20 already used.
        if (maxWidth >= 0.0f && line.Width > maxWidth && c != U' ' &&
            lastSpace != static_cast<std::size_t>(-1) && lastSpace >= line.First) {
            Line done{line.First, lastSpace, widthAtSpace};
            lines.push_back(done);
            float rest = 0.0f;
            for (std::size_t k = lastSpace + 1; k <= i; ++k) {
                rest += advances[k];
            }
            line = Line{lastSpace + 1, lastSpace + 1, rest};
            lastSpace = static_cast<std::size_t>(-1);
        }
    }
    line.End = cps.size();
    lines.push_back(line);
    // Trailing spaces do not count towards a line's width.
    for (Line& l : lines) {
        while (l.End > l.First && cps[l.End - 1] == U' ') {
            l.Width -= advances[l.End - 1];
            --l.End;
        }
    }
}

} // namespace

void ShapeText(std::string_view text, FontFace& face, const TextSettings& settings, glm::vec2 box,
               ShapedText& out) {
    // Declared here because the reference below may point to it until the glyphs are placed.
    Scratch spare;
    Scratch& s = TheScratch(spare);
    Decode(text, s.Codepoints);
    int size = std::max(settings.PixelSize, 1);
    // A minimum above the wanted size is lowered to it, so shrinking then stops at the first pass.
    int minSize = std::clamp(settings.MinPixelSize, 1, size);
    float lineHeight = 0.0f;
    // Advances and line breaks both depend on the size, so each pass redoes them.
    while (true) {
        s.Advances.resize(s.Codepoints.size());
        for (std::size_t i = 0; i < s.Codepoints.size(); ++i) {
            s.Advances[i] = s.Codepoints[i] == U'\n' ? 0.0f : face.GetGlyph(s.Codepoints[i], size).Advance;
        }
        BreakLines(s.Codepoints, s.Advances, settings.Wrap ? box.x : -1.0f, s.Lines);
        lineHeight = std::round(face.LineHeight(size) * settings.LineSpacing);
        float widest = 0.0f;
        for (const Line& l : s.Lines) {
            widest = std::max(widest, l.Width);
        }
        float height = lineHeight * static_cast<float>(s.Lines.size());
        // Half a pixel of slack: a width of 100.4 still fits a box of 100.
        bool fits = widest <= box.x + 0.5f && height <= box.y + 0.5f;
        if (!settings.ShrinkToFit || fits || size <= minSize) {
            out.Extent = {widest, height};
            break;
        }
        --size;
    }
    out.PixelSize = size;
    out.Lines = static_cast<int>(s.Lines.size());
    out.Glyphs.clear();
    float ascent = face.Ascent(size);
    float top = 0.0f;
    if (settings.VerticalAlign == TextVerticalAlign::Middle) {
        top = std::round((box.y - out.Extent.y) * 0.5f);
    } else if (settings.VerticalAlign == TextVerticalAlign::Bottom) {
        top = std::round(box.y - out.Extent.y);
    }
    // A line of capitals and digits looks centred when the space under the baseline is shared
    // out too: centre the line box, not the ink.
    for (std::size_t n = 0; n < s.Lines.size(); ++n) {
        const Line& l = s.Lines[n];
        float x = 0.0f;
        if (settings.Align == TextAlign::Centre) {
            x = std::round((box.x - l.Width) * 0.5f);
        } else if (settings.Align == TextAlign::Right) {
            x = std::round(box.x - l.Width);
        }
        // Half of the extra line spacing goes above the text. With a face height of 20 and a
        // spacing of 1.5, lines are 30 apart and each baseline moves down by 5.
        float baseline = top + static_cast<float>(n) * lineHeight + ascent +
                         std::round((lineHeight - face.LineHeight(size)) * 0.5f);
        for (std::size_t i = l.First; i < l.End; ++i) {
            const Glyph& g = face.GetGlyph(s.Codepoints[i], size);
            // A glyph with no picture width places nothing but still moves the pen.
            if (g.Size.x > 0.0f) {
                out.Glyphs.push_back({{x + g.Offset.x, baseline + g.Offset.y, g.Size.x, g.Size.y}, g.Uv});
            }
            x += g.Advance;
        }
    }
}

} // namespace Engine
