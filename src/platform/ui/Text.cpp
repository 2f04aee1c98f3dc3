/*
 * Draws a label from glyphs that are shaped once and reused. Setters only store values; Paint
 * first brings a localized string up to date, then resolves face and pixel size, and shapes again
 * if any of these inputs differ from those of the kept result. Loading and SetKey also look up the
 * key's text at once, so GetText is right before the first Paint.
 */
#include "platform/ui/Text.hpp"

#include "platform/assets/ComponentRegistry.hpp"
#include "platform/assets/JsonFields.hpp"
#include "platform/assets/Localization.hpp"
#include "platform/render/FontFace.hpp"

#include <algorithm>
#include <cmath>

namespace Engine {

void Text::LoadFields(const JsonFields& fields) {
    fields.Read("text", _text);
    // Read after "text" because the key's string replaces it.
    if (fields.Has("key")) {
        LocalizedString key;
        fields.Read("key", key);
        SetKey(std::move(key));
    }
    fields.Read("font", _font);
    fields.Read("fontSize", _fontSize);
    fields.Read("minFontSize", _minFontSize);
    fields.Read("color", _color);
    if (fields.Has("align")) {
        std::string align;
        fields.Read("align", align);
        if (align == "left") {
            _settings.Align = TextAlign::Left;
        } else if (align == "center" || align == "centre") {
            _settings.Align = TextAlign::Centre;
        } else if (align == "right") {
            _settings.Align = TextAlign::Right;
        } else {
            fields.Fail("align", "\"left\", \"center\" or \"right\"");
        }
    }
    if (fields.Has("valign")) {
        std::string align;
        fields.Read("valign", align);
        if (align == "top") {
            _settings.VerticalAlign = TextVerticalAlign::Top;
        } else if (align == "middle") {
            _settings.VerticalAlign = TextVerticalAlign::Middle;
        } else if (align == "bottom") {
            _settings.VerticalAlign = TextVerticalAlign::Bottom;
        } else {
            fields.Fail("valign", "\"top\", \"middle\" or \"bottom\"");
        }
    }
    fields.Read("wrap", _settings.Wrap);
    fields.Read("shrinkToFit", _settings.ShrinkToFit);
    fields.Read("lineSpacing", _settings.LineSpacing);
    fields.Read("raycastTarget", _raycastTarget);
    _textChanged = true;
}

void Text::SetText(std::string text) {
    // Dropped even when the string is the same, or the next language change would overwrite the
    // text set here.
    _key = LocalizedString();
    if (text != _text) {
        _text = std::move(text);
        _textChanged = true;
    }
}

void Text::SetKey(LocalizedString key) {
    _key = std::move(key);
    // Forgets what was shown; otherwise a new key in an unchanged language would count as up to
    // date and keep the old string.
    _shownFor = nullptr;
    _shownLanguage.clear();
    FollowLanguage();
}

void Text::FollowLanguage() {
    if (_key.Empty()) {
        return;
    }
    static const std::string NONE;
    const Localization* now = Localization::Current();
    const std::string& language = now ? now->Language() : NONE;
    // Both the object and its language are compared, so swapping either brings a new lookup. With
    // no localization the lookup is repeated on each call, and the reshape still waits for a
    // different string.
    if (_shownFor == now && _shownLanguage == language && now) {
        return;
    }
    _shownFor = now;
    _shownLanguage = language;
    std::string text = _key.Text();
    if (text != _text) {
        _text = std::move(text);
        _textChanged = true;
    }
}

void Text::Paint(DrawList& list, const DrawRect& rect, float scale, float alpha, Color tint) {
    FollowLanguage();
    const UiTheme* theme = UiTheme::Current();
    FontFace* face = theme ? theme->Font(_font) : nullptr;
    // A face name the theme does not have falls back to "regular".
    if (!face && theme) {
        face = theme->Font("regular");
    }
    // Leaves _textChanged as it is, so a pending change is still shaped once a face is available.
    if (!face || _text.empty()) {
        return;
    }
    // Works on a copy, as the pixel sizes depend on the scale of this call: 28 at scale 1.5 gives
    // 42, and the minimum of 12 gives 18. Neither goes below 1.
    TextSettings settings = _settings;
    settings.PixelSize =
        std::max(1, static_cast<int>(std::lround(ResolveSize(_fontSize, UiTheme::Group::FontSize) * scale)));
    settings.MinPixelSize = std::max(1, static_cast<int>(std::lround(_minFontSize * scale)));
    // Whole pixels, so a change in size that rounds to the same box does not shape again.
    glm::vec2 box{std::round(rect.Width), std::round(rect.Height)};
    // Colour, alpha and position are not compared, so fading or moving a label reuses its glyphs.
    // Anything new that affects shaping must be compared here or set _textChanged.
    if (_textChanged || face != _shapedFace || !(settings == _shapedSettings) || box != _shapedBox) {
        ShapeText(_text, *face, settings, box, _shaped);
        _shapedFace = face;
        _shapedSettings = settings;
        _shapedBox = box;
        _textChanged = false;
        ++_shapeCount;
    }
    Color c = _color.Resolve();
    c = {c.r * tint.r, c.g * tint.g, c.b * tint.b, c.a * tint.a * alpha};
    // Glyph rectangles are relative to the box. Rounding its origin moves them by whole pixels,
    // which keeps the letters crisp.
    float ox = std::round(rect.X);
    float oy = std::round(rect.Y);
    for (const PlacedGlyph& g : _shaped.Glyphs) {
        list.TexturedRect({g.Rect.X + ox, g.Rect.Y + oy, g.Rect.Width, g.Rect.Height}, g.Uv,
                          {face, NO_DEVICE_IMAGE}, c);
    }
}

REGISTER_COMPONENT(Text)

} // namespace Engine
