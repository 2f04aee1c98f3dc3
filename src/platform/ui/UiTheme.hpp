#pragma once

#include "platform/assets/Asset.hpp"
#include "platform/assets/AssetRegistry.hpp"
#include "platform/assets/JsonFields.hpp"
#include "platform/engine/Color.hpp"

#include <map>
#include <memory>
#include <set>
#include <string>

namespace Engine {

class FontFace;

/// A colour as a widget authors it: the name of a theme colour (`"accent"`), or a literal
/// (`"#ffc933"`, `"#ffc933cc"` or `[r, g, b]` / `[r, g, b, a]`, channels 0..1).
struct ThemeColor {
    std::string Name;
    Color Value{1.0f, 1.0f, 1.0f, 1.0f};

    ThemeColor() = default;
    ThemeColor(Color value)
        : Value(value) {}
    explicit ThemeColor(std::string name)
        : Name(std::move(name)) {}

    /// The theme's colour for Name (UiTheme::Current), else Value.
    Color Resolve() const;
    friend bool operator==(const ThemeColor&, const ThemeColor&) = default;
};

/// A size in reference pixels as a widget authors it: a number, or the name of a theme size of
/// the widget's group (radii, spacing, font sizes).
struct ThemeSize {
    std::string Name;
    float Value = 0.0f;

    ThemeSize() = default;
    ThemeSize(float value)
        : Value(value) {}
    friend bool operator==(const ThemeSize&, const ThemeSize&) = default;
};

/// The interface's look, authored once for every screen (`assets/ui/theme.json`): the palette,
/// corner radii, spacing and type sizes by name, the focus ring, and the font files (text faces
/// and the icon face). The fonts are read when the theme loads, so a missing font file stops
/// start-up with an error naming it. Shared for the run; main thread only.
class UiTheme final : public Asset {
    BUSBAY_ASSET(UiTheme)
public:
    enum class Group { Radius, Spacing, FontSize };

    UiTheme();
    ~UiTheme() override;

    /// Fields: "colors", "radii", "spacing", "fontSizes" (objects of names to values), "fonts"
    /// (names to font files; "icons" is the icon face, "regular" the default text face),
    /// "focusRing" ({"color", "width", "offset"}).
    void LoadFields(const JsonFields& fields) override;

    /// The theme the interface draws with (set by the UI system; null without one), kept by
    /// the current engine context.
    static const UiTheme* Current();
    static void SetCurrent(const UiTheme* theme);

    /// A named colour, or null.
    const Color* FindColor(const std::string& name) const;
    /// A named size of a group, or null.
    const float* FindSize(Group group, const std::string& name) const;
    /// A named face ("regular", "bold", "icons", ...), or null.
    FontFace* Font(const std::string& name) const;
    FontFace* IconFont() const { return Font("icons"); }

    Color FocusColor() const { return _focusColor; }
    float FocusWidth() const { return _focusWidth; }
    float FocusOffset() const { return _focusOffset; }

    /// Adds or replaces a face (tests).
    void SetFont(const std::string& name, std::unique_ptr<FontFace> face);
    void SetColor(const std::string& name, Color color) { _colors[name] = color; }

private:
    std::map<std::string, Color, std::less<>> _colors;
    std::map<std::string, float, std::less<>> _sizes[3];
    std::map<std::string, std::unique_ptr<FontFace>, std::less<>> _fonts;
    Color _focusColor{1.0f, 1.0f, 1.0f, 1.0f};
    float _focusWidth = 4.0f;
    float _focusOffset = 5.0f;
};

/// A size resolved against the current theme's group; a name the theme lacks gives Value (and
/// one error line per name).
float ResolveSize(const ThemeSize& size, UiTheme::Group group);

/// Reads "#rrggbb" or "#rrggbbaa"; false for anything else.
bool ParseHexColor(const std::string& text, Color& out);

template <>
struct FieldCodec<ThemeColor> {
    static void Decode(const JsonFields& at, ThemeColor& out);
};

template <>
struct FieldCodec<ThemeSize> {
    static void Decode(const JsonFields& at, ThemeSize& out);
};

} // namespace Engine
