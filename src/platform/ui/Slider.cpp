/*
 * Maps pointer, wheel and arrow input to a value from 0 to 1 and draws the control from that
 * value. Every input goes through SetValue, which clamps and notifies. SetFromPointer and Paint
 * share one geometry: the handle's centre travels the rectangle's width less half a handle at each
 * end. Changing it in one place alone would part the handle from the pointer.
 */
#include "platform/ui/Slider.hpp"

#include "platform/assets/ComponentRegistry.hpp"
#include "platform/assets/JsonFields.hpp"
#include "platform/engine/GameObject.hpp"
#include "platform/render/DrawList.hpp"
#include "platform/ui/RectTransform.hpp"

#include <algorithm>
#include <cmath>

namespace Engine {
namespace {

Color Tinted(Color c, Color tint, float alpha) {
    return {c.r * tint.r, c.g * tint.g, c.b * tint.b, c.a * tint.a * alpha};
}

} // namespace

void Slider::LoadFields(const JsonFields& fields) {
    Selectable::LoadFields(fields);
    float value = _value;
    fields.Read("value", value);
    // Goes through the clamp, and raises no ValueChanged while loading.
    SetValueWithoutNotify(value);
    fields.Read("step", _step);
    fields.Read("wheelStep", _wheelStep);
    fields.Read("trackColor", _trackColor);
    fields.Read("fillColor", _fillColor);
    fields.Read("handleColor", _handleColor);
    fields.Read("trackHeight", _trackHeight);
    fields.Read("handleSize", _handleSize);
}

void Slider::SetValue(float value) {
    float before = _value;
    SetValueWithoutNotify(value);
    // Compares after clamping, so pushing on at either end does not notify.
    if (_value != before) {
        ValueChanged.Invoke(_value);
    }
}

void Slider::SetValueWithoutNotify(float value) {
    // std::clamp would let NaN through, and it would then reach the handle's position.
    if (!std::isnan(value)) {
        _value = std::clamp(value, 0.0f, 1.0f);
    }
}

void Slider::SetFromPointer(glm::vec2 position) {
    auto* rect = GetGameObject().GetComponent<RectTransform>();
    if (!rect || !IsInteractableInHierarchy()) {
        return;
    }
    DrawRect r = rect->ScreenRect();
    // At scale 1 with a handle of 40, a rectangle at 100 of width 240 gives an inset of 20 and a
    // travel of 200, so a pointer at 170 yields 0.25.
    float inset = _handleSize * 0.5f * rect->Scale();
    float width = r.Width - 2.0f * inset;
    // A rectangle no wider than the handle leaves no travel to divide by, so the value stays.
    if (width > 0.0f) {
        SetValue((position.x - r.X - inset) / width);
    }
}

void Slider::OnPointerDown(const PointerEvent& event) {
    // The base class must count the press, or the pressed tint would not show.
    Selectable::OnPointerDown(event);
    SetFromPointer(event.Position);
}

void Slider::OnDrag(const PointerEvent& event) {
    SetFromPointer(event.Position);
}

bool Slider::OnScroll(float notches) {
    if (!IsInteractableInHierarchy()) {
        return false;
    }
    SetValue(_value + notches * _wheelStep);
    // Used even at the ends of the range, so a scroll view around the slider does not take over
    // the wheel there.
    return true;
}

bool Slider::OnMove(glm::ivec2 direction) {
    // Up and down are left unused, so focus can move to another control.
    if (direction.x == 0 || !IsInteractableInHierarchy()) {
        return false;
    }
    SetValue(_value + static_cast<float>(direction.x) * _step);
    return true;
}

void Slider::Paint(DrawList& list, const DrawRect& rect, float scale, float alpha, Color tint) const {
    float handle = _handleSize * scale;
    float track = _trackHeight * scale;
    float inset = handle * 0.5f;
    float cy = rect.Y + rect.Height * 0.5f;
    // The bar reaches half its thickness past the travel at both ends, which puts the centres of
    // its round caps at the values 0 and 1.
    DrawRect bar{rect.X + inset - track * 0.5f, cy - track * 0.5f, rect.Width - 2.0f * inset + track, track};
    list.RoundedRect(bar, track * 0.5f, Tinted(_trackColor.Resolve(), tint, alpha));
    float x = rect.X + inset + (rect.Width - 2.0f * inset) * _value;
    // At value 0 this is still half a track wide, 6 pixels by default, and lies under the handle.
    DrawRect filled{bar.X, bar.Y, x - bar.X, track};
    list.RoundedRect(filled, track * 0.5f, Tinted(_fillColor.Resolve(), tint, alpha));
    Color shadow{0.0f, 0.0f, 0.0f, 0.35f * alpha};
    DrawRect knob{x - handle * 0.5f, cy - handle * 0.5f, handle, handle};
    // Drawn before the knob so that it lies beneath; it fades with alpha but takes no tint.
    list.SoftShadow({knob.X, knob.Y + 2.0f * scale, knob.Width, knob.Height}, handle * 0.5f, 6.0f * scale,
                    shadow);
    list.RoundedRect(knob, handle * 0.5f, Tinted(_handleColor.Resolve(), tint, alpha));
}

REGISTER_COMPONENT(Slider)

} // namespace Engine
