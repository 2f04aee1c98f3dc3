/*
 * Loads a theme's colours, sizes, focus ring and fonts from JSON, and resolves theme names used
 * elsewhere. A decoded colour or size field holds either a literal value or a name; the name is
 * looked up when the field is resolved, so it follows whichever theme is current at that moment.
 * The current theme is kept by the engine context. A name that cannot be found is reported, and
 * the value stored beside it is used instead.
 */
#include "platform/ui/UiTheme.hpp"

#include "platform/engine/EngineContext.hpp"
#include "platform/engine/Log.hpp"
#include "platform/engine/MessageText.hpp"
#include "platform/render/FontFace.hpp"

#include <nlohmann/json.hpp>

namespace Engine {
namespace {

/// Names asked for that the theme lacks, reported once each in a run (kept by its context).
struct ReportedNames {
    std::set<std::string, std::less<>> Names;
};

void ReportMissing(const std::string& what, const std::string& name) {
    EngineContext* context = EngineContext::TryCurrent();
    // insert gives false for a name already reported. The key includes the kind, so a colour and a
    // size of the same name are reported separately. With no context there is nowhere to remember
    // names, and each call logs.
    if (context && !context->Locals().Get<ReportedNames>().Names.insert(what + ":" + name).second) {
        return;
    }
    Log::Error("The interface theme has no " + what + " " + QuoteInput(name));
}

// Gives -1 for anything but a hexadecimal digit, which ParseHexColor takes as a failure.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

} // namespace

bool ParseHexColor(const std::string& text, Color& out) {
    if ((text.size() != 7 && text.size() != 9) || text[0] != '#') {
        return false;
    }
    float channels[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    // The length check leaves six or eight digits, so each step has a full pair to read.
    for (std::size_t i = 1, c = 0; i < text.size(); i += 2, ++c) {
        int hi = HexDigit(text[i]);
        int lo = HexDigit(text[i + 1]);
        if (hi < 0 || lo < 0) {
            return false;
        }
        channels[c] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    out = {channels[0], channels[1], channels[2], channels[3]};
    return true;
}

// A leading '#' tells a literal colour from a theme colour's name. A name is stored without being
// looked up, so a missing one shows when it is resolved. JSON that is not a string goes to the
// plain colour decoder.
void FieldCodec<ThemeColor>::Decode(const JsonFields& at, ThemeColor& out) {
    const auto& j = at.Json();
    if (j.is_string()) {
        std::string text = j.get<std::string>();
        if (!text.empty() && text[0] == '#') {
            Color c;
            if (!ParseHexColor(text, c)) {
                at.Fail("a colour \"#rrggbb\" or \"#rrggbbaa\"");
            }
            out = ThemeColor(c);
            return;
        }
        if (text.empty()) {
            at.Fail("a theme colour's name or a colour");
        }
        out = ThemeColor(std::move(text));
        return;
    }
    Color c;
    FieldCodec<Color>::Decode(at, c);
    out = ThemeColor(c);
}

void FieldCodec<ThemeSize>::Decode(const JsonFields& at, ThemeSize& out) {
    const auto& j = at.Json();
    if (j.is_string() && !j.get<std::string>().empty()) {
        // Starts from a fresh size, so no value from the earlier content of `out` remains as the
        // fallback.
        out = ThemeSize();
        out.Name = j.get<std::string>();
        return;
    }
    if (!j.is_number()) {
        at.Fail("a size in reference pixels or a theme size's name");
    }
    out = ThemeSize(j.get<float>());
}

// Having no current theme is treated like a missing name: it is reported and the stored value
// returned.
Color ThemeColor::Resolve() const {
    if (Name.empty()) {
        return Value;
    }
    if (const UiTheme* theme = UiTheme::Current()) {
        if (const Color* c = theme->FindColor(Name)) {
            return *c;
        }
    }
    ReportMissing("colour", Name);
    return Value;
}

// The group picks the table, so one name can stand for different sizes as a radius, a spacing or a
// font size.
float ResolveSize(const ThemeSize& size, UiTheme::Group group) {
    if (size.Name.empty()) {
        return size.Value;
    }
    if (const UiTheme* theme = UiTheme::Current()) {
        if (const float* v = theme->FindSize(group, size.Name)) {
            return *v;
        }
    }
    ReportMissing("size", size.Name);
    return size.Value;
}

UiTheme::UiTheme() = default;

UiTheme::~UiTheme() {
    // A theme destroyed while current would leave the context with a dangling pointer.
    if (EngineContext* context = EngineContext::TryCurrent(); context && context->CurrentTheme() == this) {
        context->SetTheme(nullptr);
    }
}

const UiTheme* UiTheme::Current() {
    const EngineContext* context = EngineContext::TryCurrent();
    return context ? context->CurrentTheme() : nullptr;
}

void UiTheme::SetCurrent(const UiTheme* theme) {
    // Clearing the theme with no context running has nothing to undo, so destructors can ask for
    // it late.
    if (!theme && !EngineContext::TryCurrent()) {
        return;
    }
    EngineContext::Current().SetTheme(theme);
}

// Sections that are absent leave their part of the theme as it was. The colours are read before
// the focus ring because the ring may name one of them.
void UiTheme::LoadFields(const JsonFields& fields) {
    if (fields.Has("colors")) {
        JsonFields colors = fields.At("colors");
        colors.ExpectObject();
        for (const auto& [name, value] : colors.Json().items()) {
            ThemeColor c;
            FieldCodec<ThemeColor>::Decode(colors.At(name), c);
            // A theme's own colours must be literal, which keeps a lookup to one step with no
            // chains or cycles.
            if (!c.Name.empty()) {
                colors.Fail(name, "a colour, not another colour's name");
            }
            _colors[name] = c.Value;
        }
    }
    // The order has to match the values of UiTheme::Group, since FindSize uses the group as the
    // index into the same tables.
    const char* groups[3] = {"radii", "spacing", "fontSizes"};
    for (int g = 0; g < 3; ++g) {
        if (!fields.Has(groups[g])) {
            continue;
        }
        JsonFields sizes = fields.At(groups[g]);
        sizes.ExpectObject();
        for (const auto& [name, value] : sizes.Json().items()) {
            float v = 0.0f;
            FieldCodec<float>::Decode(sizes.At(name), v);
            // Written as a negated comparison so that NaN is refused along with negative sizes.
            if (!(v >= 0.0f)) {
                sizes.Fail(name, "a size of 0 or more");
            }
            _sizes[g][name] = v;
        }
    }
    if (fields.Has("focusRing")) {
        JsonFields ring = fields.At("focusRing");
        ring.ExpectObject();
        ThemeColor c;
        ring.Read("color", c);
        // A named ring colour is looked up now, among this theme's own colours, and stored as a
        // plain colour.
        _focusColor = c.Name.empty() ? c.Value : (FindColor(c.Name) ? *FindColor(c.Name) : c.Value);
        ring.Read("width", _focusWidth);
        ring.Read("offset", _focusOffset);
    }
    if (fields.Has("fonts")) {
        JsonFields fonts = fields.At("fonts");
        fonts.ExpectObject();
        for (const auto& [name, value] : fonts.Json().items()) {
            std::string file;
            FieldCodec<std::string>::Decode(fonts.At(name), file);
            // A font that cannot be loaded is turned into a failure of its own field, so the
            // message points to the entry in the theme.
            try {
                _fonts[name] = FontFace::Load(file);
            } catch (const FontError& e) {
                fonts.Fail(name, std::string("a font file that can be read (") + e.what() +
                                     "; scripts/install-deps installs the game's fonts)");
            }
        }
    }
}

// Null means the theme lacks the name, which leaves the report and the fallback to the caller.
const Color* UiTheme::FindColor(const std::string& name) const {
    auto it = _colors.find(name);
    return it == _colors.end() ? nullptr : &it->second;
}

const float* UiTheme::FindSize(Group group, const std::string& name) const {
    const auto& sizes = _sizes[static_cast<int>(group)];
    auto it = sizes.find(name);
    return it == sizes.end() ? nullptr : &it->second;
}

// The theme keeps ownership of the face; the pointer must not be used after the theme is gone.
FontFace* UiTheme::Font(const std::string& name) const {
    auto it = _fonts.find(name);
    return it == _fonts.end() ? nullptr : it->second.get();
}

// Takes ownership, and replaces a face already held under this name, so a pointer Font gave out
// for it earlier must not be used any more.
void UiTheme::SetFont(const std::string& name, std::unique_ptr<FontFace> face) {
    _fonts[name] = std::move(face);
}

REGISTER_ASSET(UiTheme)

} // namespace Engine
