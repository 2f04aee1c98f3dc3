#pragma once

#include "platform/engine/Behaviour.hpp"
#include "platform/render/DrawList.hpp"
#include "platform/ui/PointerEvents.hpp"

#include <glm/vec2.hpp>

namespace Engine {

/// A viewport onto content longer than itself: its first child with a RectTransform is the
/// content, laid out as usual and moved by the scroll offset; everything under the view is
/// clipped to its rectangle. Dragging, the mouse wheel and keyboard or gamepad focus (which
/// scrolls the selected control into view) move the content, never beyond its ends.
class ScrollView final : public Behaviour, public IPointerHandler {
    BUSBAY_COMPONENT(ScrollView)
public:
    /// Fields: "vertical" (default true), "horizontal" (default false), "wheelStep" (reference
    /// pixels a notch, default 120).
    void LoadFields(const JsonFields& fields) override;

    /// How far the content is scrolled, reference pixels (0, 0 at its start).
    glm::vec2 Offset() const { return _offset; }
    void SetOffset(glm::vec2 offset);
    /// The largest offset the content allows, from the last layout.
    glm::vec2 MaxOffset() const { return _max; }

    /// Scrolls the least that brings `rect` (reference pixels of the canvas) inside the view.
    void ScrollIntoView(const DrawRect& rect);

    bool WantsDrag() const override { return true; }
    void OnDrag(const PointerEvent& event) override;
    bool OnScroll(float notches) override;

    // For the UI system's layout pass -------------------------------------------------------
    /// Where the content's parent rectangle goes: the view's own, moved by the offset.
    DrawRect ContentParent(const DrawRect& view) const;
    /// After the content was placed: the limits of the offset.
    void SetExtent(const DrawRect& view, const DrawRect& content);

private:
    bool _vertical = true;
    bool _horizontal = false;
    float _wheelStep = 120.0f;
    glm::vec2 _offset{0.0f, 0.0f};
    glm::vec2 _max{0.0f, 0.0f};
    DrawRect _view;
};

} // namespace Engine
