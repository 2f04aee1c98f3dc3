#pragma once

#include "platform/engine/Behaviour.hpp"
#include "platform/engine/Color.hpp"
#include "platform/render/DrawList.hpp"
#include "platform/ui/LayoutChange.hpp"
#include "platform/ui/UiTheme.hpp"

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <string>

namespace Engine {

class RenderTexture;

/// A coloured shape, picture or icon of the interface: a rectangle (corners rounded by
/// "radius", with an optional outline and soft shadow), a picture (a region of a render texture
/// asset), or an icon glyph centred in its rectangle. A fill amount below 1 draws part of it,
/// horizontally, vertically or radially. Disabled (the behaviour's enabled flag), it is not
/// drawn.
class Image final : public Behaviour {
    BUSBAY_COMPONENT(Image)
public:
    enum class Fill { Horizontal, Vertical, Radial };

    /// Fields: "color" (a theme colour's name or a colour; default white), "fillAmount" (0..1,
    /// default 1), "fillMethod" ("horizontal", "vertical", "radial"; default horizontal),
    /// "picture" (a render texture asset id; default none), "pictureRect" ([x, y, w, h] as
    /// fractions of the picture, default the whole), "icon" (an icon name such as
    /// "play_arrow", or the glyph itself), "radius" (reference pixels or a theme radius name),
    /// "outlineColor" and "outlineWidth", "shadowColor", "shadowBlur" and "shadowOffset",
    /// "raycastTarget" (takes pointers; default true).
    void LoadFields(const JsonFields& fields) override;

    /// The authored colour (a theme colour resolved against the current theme).
    Color GetColor() const { return _color.Resolve(); }
    void SetColor(Color color) { _color = ThemeColor(color); }
    void SetThemeColor(ThemeColor color) { _color = std::move(color); }

    /// How much of the image is drawn, 0 (nothing) .. 1 (all); clamped, NaN reads as 0.
    float FillAmount() const { return _fillAmount; }
    void SetFillAmount(float amount);
    Fill FillMethod() const { return _fillMethod; }
    void SetFillMethod(Fill method) { _fillMethod = method; }

    /// The id of the picture shown, or empty for a plain shape.
    const std::string& Picture() const { return _picture; }
    void SetPicture(std::string picture);
    /// Shows a picture loaded by other means (an addressable picture) instead of an asset's;
    /// null shows none. Not owned: it must outlive its use here.
    void SetPictureTexture(const RenderTexture* texture);

    /// The icon glyph shown (0 for none).
    char32_t Icon() const { return _icon; }
    void SetIcon(char32_t codepoint) { _icon = codepoint; }

    void SetRadius(float radius) { _radius = ThemeSize(radius); }
    void SetOutline(ThemeColor color, float width);
    void SetShadow(ThemeColor color, float blur, glm::vec2 offset);

    bool RaycastTarget() const { return _raycastTarget; }
    void SetRaycastTarget(bool target) {
        if (target != _raycastTarget) {
            _raycastTarget = target;
            LayoutChanged(*this);
        }
    }

    /// The corner radius in reference pixels (the theme's, for a named one).
    float Radius() const;

    /// Draws the image into `rect` (screen pixels) at `scale` pixels per reference pixel,
    /// its colour multiplied by `tint` and its alpha by `alpha`.
    /// An image whose object is turned about its forward axis (z) is drawn turned about the
    /// rectangle's centre (a turn of −θ degrees about z is θ degrees clockwise on screen).
    void Paint(DrawList& list, const DrawRect& rect, float scale, float alpha, Color tint);
    /// Whether `Paint` with this alpha and tint hides everything behind its rectangle: a plain,
    /// square-cornered, unturned, wholly filled rectangle of full opacity.
    bool HidesWhatIsBehind(float alpha, Color tint) const;

private:
    void PaintShape(DrawList& list, const DrawRect& rect, float scale, float alpha, Color tint);
    ThemeColor _color;
    float _fillAmount = 1.0f;
    Fill _fillMethod = Fill::Horizontal;
    std::string _picture;
    glm::vec4 _pictureRect{0.0f, 0.0f, 1.0f, 1.0f};
    char32_t _icon = 0;
    ThemeSize _radius;
    ThemeColor _outlineColor{Color{0.0f, 0.0f, 0.0f, 0.0f}};
    float _outlineWidth = 0.0f;
    ThemeColor _shadowColor{Color{0.0f, 0.0f, 0.0f, 0.0f}};
    float _shadowBlur = 0.0f;
    glm::vec2 _shadowOffset{0.0f, 0.0f};
    bool _raycastTarget = true;
    /// The render texture behind `_picture`, looked up once.
    const class RenderTexture* _pictureTexture = nullptr;
    bool _pictureLooked = false;
    std::vector<glm::vec2> _outline;
};

} // namespace Engine
