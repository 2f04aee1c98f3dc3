/*
 * Turns anchors, pivot, position and size into a rectangle in canvas reference pixels. Setters
 * mark the stored rectangle stale and report a layout change; Place works it out later, when the
 * layout pass hands down the parent's rectangle. PlaceAt and Resize overrule that result for
 * layout groups. A reader of Rect therefore sees the last layout, not a value just set.
 */
#include "platform/ui/RectTransform.hpp"

#include "platform/assets/ComponentRegistry.hpp"
#include "platform/assets/JsonFields.hpp"
#include "platform/engine/GameObject.hpp"
#include "platform/ui/AspectLayout.hpp"
#include "platform/ui/CanvasGroup.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/LayoutGroup.hpp"
#include "platform/ui/PointerEvents.hpp"
#include "platform/ui/ScrollView.hpp"
#include "platform/ui/Selectable.hpp"
#include "platform/ui/Slider.hpp"
#include "platform/ui/Text.hpp"

namespace Engine {

void RectTransform::LoadFields(const JsonFields& fields) {
    bool stretch = false;
    fields.Read("stretch", stretch);
    // Applied before the other fields so they can adjust it: stretch with size [-20, -20] and a
    // centred pivot leaves 10 pixels free on each side.
    if (stretch) {
        Stretch();
    }
    fields.Read("anchorMin", _anchorMin);
    fields.Read("anchorMax", _anchorMax);
    fields.Read("pivot", _pivot);
    fields.Read("position", _position);
    fields.Read("size", _size);
    fields.Read("ignoreLayout", _ignoreLayout);
    Touch();
}

void RectTransform::SetAnchors(glm::vec2 min, glm::vec2 max) {
    _anchorMin = min;
    _anchorMax = max;
    Touch();
}

void RectTransform::SetPivot(glm::vec2 pivot) {
    _pivot = pivot;
    Touch();
}

void RectTransform::SetAnchoredPosition(glm::vec2 position) {
    // Setting the same position again, as a per-frame caller may, causes no new layout.
    if (position != _position) {
        _position = position;
        Touch();
    }
}

void RectTransform::SetSizeDelta(glm::vec2 size) {
    if (size != _size) {
        _size = size;
        Touch();
    }
}

void RectTransform::Stretch() {
    _anchorMin = {0.0f, 0.0f};
    _anchorMax = {1.0f, 1.0f};
    _position = {0.0f, 0.0f};
    _size = {0.0f, 0.0f};
    Touch();
}

void RectTransform::SetIgnoreLayout(bool ignore) {
    _ignoreLayout = ignore;
    Touch();
}

DrawRect RectTransform::ScreenRect() const {
    return {_rect.X * _scale, _rect.Y * _scale, _rect.Width * _scale, _rect.Height * _scale};
}

DrawRect RectTransform::Compute(const DrawRect& parent) const {
    glm::vec2 origin = parent.Min();
    glm::vec2 span{parent.Width, parent.Height};
    // With the default fields in an 800 x 600 parent at 0, 0, both anchors fall on 400, 300, the
    // size is 100 x 100 and the top-left comes out at 350, 250.
    glm::vec2 a0 = origin + _anchorMin * span;
    glm::vec2 a1 = origin + _anchorMax * span;
    glm::vec2 size = (a1 - a0) + _size;
    glm::vec2 pivotAt = a0 + (a1 - a0) * _pivot + _position;
    glm::vec2 topLeft = pivotAt - size * _pivot;
    return {topLeft.x, topLeft.y, size.x, size.y};
}

void RectTransform::Place(const DrawRect& parent, float scale) {
    // Stored even when the rectangle is kept: the rectangle is in reference pixels, but ScreenRect
    // needs the current scale.
    _scale = scale;
    if (_dirty || !(parent == _parent)) {
        _parent = parent;
        _rect = Compute(parent);
        _dirty = false;
    }
}

void RectTransform::PlaceAt(const DrawRect& rect, float scale) {
    _scale = scale;
    _rect = rect;
    // The anchors must be consulted again if the layout group lets go of the object.
    _dirty = true;
}

// Overwrites both dimensions, so a caller changing one passes the other's current value. The
// top-left stays, and a later Place with nothing changed keeps this size.
void RectTransform::Resize(float width, float height) {
    _rect.Width = width;
    _rect.Height = height;
}

const RectTransform::Parts& RectTransform::Find() {
    const auto& components = GetGameObject().Components();
    // The count starts at the largest size_t, so the first call looks the parts up. Null results
    // are kept too, which spares repeated searches for absent parts.
    if (_partsFor != components.size()) {
        GameObject& o = GetGameObject();
        _parts.Group = o.GetComponent<CanvasGroup>();
        _parts.Layout = o.GetComponent<LayoutGroup>();
        _parts.Scroll = o.GetComponent<ScrollView>();
        _parts.Picture = o.GetComponent<Image>();
        _parts.Label = o.GetComponent<Text>();
        _parts.Select = o.GetComponent<Selectable>();
        _parts.Bar = o.GetComponent<Slider>();
        _parts.Handler = o.GetComponent<IPointerHandler>();
        _parts.Variants = o.GetComponent<AspectLayout>();
        _partsFor = components.size();
    }
    return _parts;
}

REGISTER_COMPONENT(RectTransform)

} // namespace Engine
