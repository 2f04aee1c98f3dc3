#pragma once

#include "platform/engine/Callbacks.hpp"
#include "platform/ui/Selectable.hpp"
#include "platform/ui/UiTheme.hpp"

namespace Engine {

class DrawList;
struct DrawRect;

/// A horizontal slider with a value from 0 to 1, moved by dragging, the wheel or the arrow keys.
/// It draws itself: a rounded track across the middle of its rectangle, the part up to the value
/// filled, and a round handle at the value.
class Slider final : public Selectable {
    BUSBAY_COMPONENT(Slider)
public:
    /// Fields: "value" (0..1, default 0), those of every selectable, "step" (arrow keys, default
    /// 0.1), "wheelStep" (a notch, default 0.05), "trackColor", "fillColor", "handleColor"
    /// (theme colours; default "line", "accent", "text"), "trackHeight" (default 12) and
    /// "handleSize" (default 40), reference pixels.
    void LoadFields(const JsonFields& fields) override;

    float Value() const { return _value; }
    /// Clamps to 0..1 (NaN is ignored) and raises ValueChanged when the value changed.
    void SetValue(float value);
    /// The same without ValueChanged (for showing a stored value).
    void SetValueWithoutNotify(float value);

    /// The new value, after every change.
    Callbacks<float> ValueChanged;

    bool WantsDrag() const override { return true; }
    bool DragsAtOnce() const override { return true; }
    void OnPointerDown(const PointerEvent& event) override;
    void OnDrag(const PointerEvent& event) override;
    bool OnScroll(float notches) override;
    bool OnMove(glm::ivec2 direction) override;

    /// Draws the slider into `rect` (screen pixels) at `scale` pixels per reference pixel.
    void Paint(DrawList& list, const DrawRect& rect, float scale, float alpha, Color tint) const;

private:
    void SetFromPointer(glm::vec2 position);

    float _value = 0.0f;
    float _step = 0.1f;
    float _wheelStep = 0.05f;
    ThemeColor _trackColor{std::string("line")};
    ThemeColor _fillColor{std::string("accent")};
    ThemeColor _handleColor{std::string("text")};
    float _trackHeight = 12.0f;
    float _handleSize = 40.0f;
};

} // namespace Engine
