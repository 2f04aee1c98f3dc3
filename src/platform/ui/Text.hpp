#pragma once

#include "platform/assets/LocalizedString.hpp"
#include "platform/engine/Behaviour.hpp"
#include "platform/render/DrawList.hpp"
#include "platform/ui/TextLayout.hpp"
#include "platform/ui/UiTheme.hpp"

#include <string>

namespace Engine {

class FontFace;
class Localization;

/// A text label. Its string is set by the game (`SetText`), authored ("text"), or a localized
/// key ("key") shown in the current language, which follows the language when it changes.
/// Shaped at the canvas's scaled size, so it is crisp at every window size; the shaping is
/// kept and made again only when the text, the look or the box changes.
class Text final : public Behaviour {
    BUSBAY_COMPONENT(Text)
public:
    /// Fields: "text" (default empty), "key" (a localized string key; replaces "text"),
    /// "font" (a theme face: "regular", "medium", "semibold", "bold"; default "regular"),
    /// "fontSize" (reference pixels or a theme font size name; default 28), "color" (default
    /// "text"), "align" ("left", "center", "right"), "valign" ("top", "middle", "bottom";
    /// default "middle"), "wrap", "shrinkToFit", "minFontSize" (default 12), "lineSpacing"
    /// (default 1), "raycastTarget" (default false).
    void LoadFields(const JsonFields& fields) override;

    const std::string& GetText() const { return _text; }
    /// Shows `text` (and forgets a localized key).
    void SetText(std::string text);
    /// Shows the key's text in the current language, now and after every language change.
    void SetKey(LocalizedString key);
    const LocalizedString& Key() const { return _key; }

    Color GetColor() const { return _color.Resolve(); }
    void SetColor(ThemeColor color) { _color = std::move(color); }
    void SetFontSize(float size) { _fontSize = ThemeSize(size); }
    void SetFont(std::string name) { _font = std::move(name); }
    void SetAlign(TextAlign align) { _settings.Align = align; }
    void SetVerticalAlign(TextVerticalAlign align) { _settings.VerticalAlign = align; }
    void SetWrap(bool wrap) { _settings.Wrap = wrap; }
    void SetShrinkToFit(bool shrink) { _settings.ShrinkToFit = shrink; }
    bool RaycastTarget() const { return _raycastTarget; }

    /// The shaping of the last Paint (for tests: the size used, the lines).
    const ShapedText& Shaped() const { return _shaped; }
    /// How many times the text was shaped (a static frame shapes nothing).
    int ShapeCount() const { return _shapeCount; }

    /// Shapes the text for `rect` (screen pixels) when something changed and draws it.
    void Paint(DrawList& list, const DrawRect& rect, float scale, float alpha, Color tint);

private:
    void FollowLanguage();

    std::string _text;
    LocalizedString _key;
    const Localization* _shownFor = nullptr;
    std::string _shownLanguage;
    bool _textChanged = true;

    std::string _font = "regular";
    ThemeSize _fontSize{28.0f};
    float _minFontSize = 12.0f;
    ThemeColor _color{std::string("text")};
    TextSettings _settings{16, TextAlign::Left, TextVerticalAlign::Middle, false, false, 8, 1.0f};
    bool _raycastTarget = false;

    // The shaping kept, and what it was made for.
    ShapedText _shaped;
    const FontFace* _shapedFace = nullptr;
    TextSettings _shapedSettings;
    glm::vec2 _shapedBox{-1.0f, -1.0f};
    int _shapeCount = 0;
};

} // namespace Engine
