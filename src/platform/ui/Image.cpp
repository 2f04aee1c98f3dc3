/*
 * Loads, changes and draws one interface image. Paint has PaintShape append the geometry to the
 * draw list and then turns those vertices if the object is rotated. PaintShape puts down the
 * shadow first, then tries an icon, a picture and a plain shape in that order; an icon or a drawn
 * picture ends the work. A picture's texture is looked up on the first paint that needs it and
 * kept in members that the picture setters reset.
 */
#include "platform/ui/Image.hpp"

#include "platform/assets/AssetDatabase.hpp"
#include "platform/assets/ComponentRegistry.hpp"
#include "platform/assets/JsonFields.hpp"
#include "platform/engine/Log.hpp"
#include "platform/engine/MathHelpers.hpp"
#include "platform/engine/Transform.hpp"
#include "platform/render/FontFace.hpp"
#include "platform/render/RenderTexture.hpp"
#include "platform/ui/Icons.hpp"

#include <algorithm>
#include <cmath>
#include <glm/gtc/quaternion.hpp>

namespace Engine {
namespace {

Color Tinted(Color c, Color tint, float alpha) {
    return {c.r * tint.r, c.g * tint.g, c.b * tint.b, c.a * tint.a * alpha};
}

} // namespace

void Image::LoadFields(const JsonFields& fields) {
    fields.Read("color", _color);
    // The value goes through a local so that authored amounts get the same clamping as
    // SetFillAmount.
    float fill = _fillAmount;
    fields.Read("fillAmount", fill);
    SetFillAmount(fill);
    if (fields.Has("fillMethod")) {
        std::string method;
        fields.Read("fillMethod", method);
        if (method == "horizontal") {
            _fillMethod = Fill::Horizontal;
        } else if (method == "vertical") {
            _fillMethod = Fill::Vertical;
        } else if (method == "radial") {
            _fillMethod = Fill::Radial;
        } else {
            fields.Fail("fillMethod", "\"horizontal\", \"vertical\" or \"radial\"");
        }
    }
    fields.Read("picture", _picture);
    if (fields.Has("pictureRect")) {
        std::vector<float> r;
        fields.Read("pictureRect", r);
        // The indexing below needs exactly four numbers and relies on Fail not returning.
        if (r.size() != 4) {
            fields.Fail("pictureRect", "[x, y, width, height] as fractions of the picture");
        }
        _pictureRect = {r[0], r[1], r[2], r[3]};
    }
    if (fields.Has("icon")) {
        std::string icon;
        fields.Read("icon", icon);
        std::size_t length = 0;
        char32_t c = DecodeUtf8(icon, length);
        // A glyph is accepted when a single codepoint uses up the whole string. ASCII is left to
        // the name table, so a one-letter value is treated as a name.
        if (length == icon.size() && c >= 0x80) {
            _icon = c;
        } else if (auto named = IconCodepoint(icon)) {
            _icon = *named;
        } else {
            fields.Fail("icon", "an icon name such as \"play_arrow\" or one icon glyph");
        }
    }
    fields.Read("radius", _radius);
    fields.Read("outlineColor", _outlineColor);
    fields.Read("outlineWidth", _outlineWidth);
    fields.Read("shadowColor", _shadowColor);
    fields.Read("shadowBlur", _shadowBlur);
    fields.Read("shadowOffset", _shadowOffset);
    fields.Read("raycastTarget", _raycastTarget);
}

void Image::SetFillAmount(float amount) {
    _fillAmount = Clamp01(amount);
}

void Image::SetPicture(std::string picture) {
    _picture = std::move(picture);
    // Clearing both members makes the next paint look up the new id instead of drawing the old
    // texture.
    _pictureLooked = false;
    _pictureTexture = nullptr;
}

void Image::SetPictureTexture(const RenderTexture* texture) {
    // PaintShape takes the picture path only for a non-empty id, so a given texture needs some
    // text here. Marking it as looked up keeps that text from being requested as an asset.
    _picture = texture ? "(loaded picture)" : "";
    _pictureLooked = true;
    _pictureTexture = texture;
}

void Image::SetOutline(ThemeColor color, float width) {
    _outlineColor = std::move(color);
    _outlineWidth = width;
}

void Image::SetShadow(ThemeColor color, float blur, glm::vec2 offset) {
    _shadowColor = std::move(color);
    _shadowBlur = blur;
    _shadowOffset = offset;
}

float Image::Radius() const {
    return ResolveSize(_radius, UiTheme::Group::Radius);
}

void Image::Paint(DrawList& list, const DrawRect& rect, float scale, float alpha, Color tint) {
    // Remembers where this image's vertices begin, so that the turn leaves earlier drawing in the
    // shared list alone.
    std::size_t first = list.Vertices().size();
    PaintShape(list, rect, scale, alpha, tint);
    float turn = glm::roll(GetTransform().LocalRotation());
    if (std::abs(turn) > 1e-5f) {
        // The sign flips because y runs downwards on screen.
        list.RotateFrom(first, rect.Centre(), -turn);
    }
}

bool Image::HidesWhatIsBehind(float alpha, Color tint) const {
    // Icons and pictures may have see-through parts, so they never count as hiding, even when a
    // picture fails to load and a plain shape is drawn. The turn limit matches the one in Paint,
    // and opacity is tested after conversion to a colour channel.
    return _icon == 0 && _picture.empty() && _fillAmount >= 1.0f && !(Radius() > 0.0f) &&
           std::abs(glm::roll(GetTransform().LocalRotation())) <= 1e-5f &&
           ColorChannel(Tinted(_color.Resolve(), tint, alpha).a) == 255;
}

void Image::PaintShape(DrawList& list, const DrawRect& rect, float scale, float alpha, Color tint) {
    // Nothing at all is drawn here, not even a shadow or an outline.
    if (_fillAmount <= 0.0f || rect.Width <= 0.0f || rect.Height <= 0.0f) {
        return;
    }
    float radius = Radius() * scale;
    Color shadow = _shadowColor.Resolve();
    // A partly filled image casts no shadow. The shadow fades with alpha but does not take the
    // tint.
    if (shadow.a > 0.0f && _fillAmount >= 1.0f) {
        DrawRect s{rect.X + _shadowOffset.x * scale, rect.Y + _shadowOffset.y * scale, rect.Width,
                   rect.Height};
        list.SoftShadow(s, radius, _shadowBlur * scale, {shadow.r, shadow.g, shadow.b, shadow.a * alpha});
    }
    Color color = Tinted(_color.Resolve(), tint, alpha);

    if (_icon != 0) {
        const UiTheme* theme = UiTheme::Current();
        FontFace* face = theme ? theme->IconFont() : nullptr;
        if (!face) {
            return;
        }
        // The glyph is sized to the shorter side and is at least 1 pixel: a 24 by 40 rectangle
        // gives 24.
        int px = std::max(1, static_cast<int>(std::lround(std::min(rect.Width, rect.Height))));
        const Glyph& g = face->GetGlyph(_icon, px);
        // Icon faces draw their glyphs in an em square from the baseline up.
        float ascent = face->Ascent(px);
        // Centres by the glyph's advance and rounds to a whole pixel: x 10, width 40 and advance
        // 24 give 18.
        float left = std::round(rect.X + (rect.Width - g.Advance) * 0.5f);
        float top = std::round(rect.Y + (rect.Height - static_cast<float>(px)) * 0.5f);
        // Capping the ascent keeps the baseline from falling below the px-high square.
        float baseline = top + std::min(ascent, static_cast<float>(px));
        DrawRect glyph{left + g.Offset.x, baseline + g.Offset.y, g.Size.x, g.Size.y};
        DrawRect uv = g.Uv;
        if (_fillAmount < 1.0f) {
            // Icons fill from the left or from the bottom (a star half lit).
            if (_fillMethod == Fill::Vertical) {
                // Cuts from the top, so the lower part remains. A glyph 20 high at fill 0.25 loses
                // 15 and keeps 5. The same cut applies to the UV rectangle, which is measured in
                // the same pixels.
                float cut = glyph.Height * (1.0f - _fillAmount);
                glyph.Y += cut;
                glyph.Height -= cut;
                uv.Y += cut;
                uv.Height -= cut;
            } else {
                glyph.Width *= _fillAmount;
                uv.Width *= _fillAmount;
            }
        }
        list.TexturedRect(glyph, uv, {face, NO_DEVICE_IMAGE}, color);
        return;
    }

    if (!_picture.empty()) {
        if (!_pictureLooked) {
            // Set before the attempt, so an id that fails is logged once and not tried again on
            // each paint.
            _pictureLooked = true;
            if (AssetDatabase* assets = AssetDatabase::Current()) {
                try {
                    _pictureTexture = &assets->Get<RenderTexture>(_picture);
                } catch (const std::exception& e) {
                    Log::Error(std::string("The picture '") + _picture.substr(0, 80) +
                               "' is not shown: " + e.what());
                }
            }
        }
        // Without a created texture, control falls through to the plain shape below.
        if (_pictureTexture && _pictureTexture->IsCreated()) {
            float tw = static_cast<float>(_pictureTexture->Width());
            float th = static_cast<float>(_pictureTexture->Height());
            // Turns fractions into texture pixels: [0.5, 0, 0.5, 1] of a 200 by 100 picture
            // becomes x 100, y 0, width 100, height 100.
            DrawRect uv{_pictureRect.x * tw, _pictureRect.y * th, _pictureRect.z * tw, _pictureRect.w * th};
            DrawRect r = rect;
            if (_fillAmount < 1.0f && _fillMethod != Fill::Radial) {
                if (_fillMethod == Fill::Horizontal) {
                    r.Width *= _fillAmount;
                    uv.Width *= _fillAmount;
                } else {
                    // Target and source are cropped by the same fraction, each of its own height,
                    // so the picture is cut and not squashed. At fill 0.3, a target 100 high
                    // starts 70 lower and is 30 high.
                    float cut = r.Height * (1.0f - _fillAmount);
                    r.Y += cut;
                    r.Height -= cut;
                    uv.Y += uv.Height * (1.0f - _fillAmount);
                    uv.Height *= _fillAmount;
                }
            }
            list.TexturedRect(r, uv, {nullptr, _pictureTexture->DeviceImage()}, color);
            return;
        }
    }

    if (_fillAmount >= 1.0f) {
        list.RoundedRect(rect, radius, color);
    } else if (_fillMethod == Fill::Radial) {
        // The points go into a member, so the vector's storage can be kept between paints.
        DrawList::RoundedOutlinePoints(rect, radius, _outline);
        list.RadialFill(_outline, rect.Centre(), _fillAmount, color);
    } else {
        // A bar: the filled part keeps the shape's rounded ends.
        DrawRect part = rect;
        if (_fillMethod == Fill::Horizontal) {
            part.Width *= _fillAmount;
        } else {
            part.Y += part.Height * (1.0f - _fillAmount);
            part.Height *= _fillAmount;
        }
        // The radius may not exceed half the part's shorter side. A 100 by 20 bar with radius 10
        // at fill 0.1 is 10 wide, so its radius drops to 5.
        list.RoundedRect(part, std::min(radius, std::min(part.Width, part.Height) * 0.5f), color);
    }
    Color outline = _outlineColor.Resolve();
    if (_outlineWidth > 0.0f && outline.a > 0.0f) {
        // Traces the whole rectangle even for a partial fill, so a bar's outline shows its full
        // extent.
        list.RoundedOutline(rect, radius, _outlineWidth * scale, Tinted(outline, tint, alpha));
    }
}

REGISTER_COMPONENT(Image)

} // namespace Engine
