#pragma once

#include "platform/engine/Behaviour.hpp"
#include "platform/engine/Callbacks.hpp"

#include <glm/vec2.hpp>

namespace Engine {

/// One pointer's event as the event system delivers it. Positions in screen pixels (top-left
/// origin, y down). The mouse is pointer 0; touches count from 1.
struct PointerEvent {
    int PointerId = 0;
    glm::vec2 Position{0.0f, 0.0f};
    /// Movement since the previous event of this pointer.
    glm::vec2 Delta{0.0f, 0.0f};
    /// Where the pointer went down.
    glm::vec2 PressPosition{0.0f, 0.0f};
};

/// What an interface component receives from pointers. The event system finds the topmost
/// object under the pointer that accepts input and delivers to the first handler on it or its
/// ancestors. Enter and exit follow the pointer; down and up the press; click comes on release
/// over the object pressed (a pointer that left it, or began a drag, gives no click). Drags go
/// to the first handler from the pressed object up that wants them (a slider, a scroll view).
class IPointerHandler {
public:
    virtual ~IPointerHandler() = default;

    virtual void OnPointerEnter(const PointerEvent& event) { (void)event; }
    virtual void OnPointerExit(const PointerEvent& event) { (void)event; }
    virtual void OnPointerDown(const PointerEvent& event) { (void)event; }
    virtual void OnPointerUp(const PointerEvent& event) { (void)event; }
    virtual void OnPointerClick(const PointerEvent& event) { (void)event; }

    /// Whether a press here may turn into a drag of this handler.
    virtual bool WantsDrag() const { return false; }
    /// Whether the drag starts at once on the press (a slider) rather than after the pointer
    /// has moved a few pixels (a scroll view, which lets a short press click what it holds).
    virtual bool DragsAtOnce() const { return false; }
    virtual void OnBeginDrag(const PointerEvent& event) { (void)event; }
    virtual void OnDrag(const PointerEvent& event) { (void)event; }
    virtual void OnEndDrag(const PointerEvent& event) { (void)event; }

    /// The wheel turned by `notches` over the handler (positive away from the player); true
    /// when it was used, else it goes on to the handlers above.
    virtual bool OnScroll(float notches) {
        (void)notches;
        return false;
    }
};

/// Pointer events of an object as callbacks, for components that are not controls (touch
/// pads, list items that take a click).
class PointerListener final : public Behaviour, public IPointerHandler {
    BUSBAY_COMPONENT(PointerListener)
public:
    void OnPointerEnter(const PointerEvent& event) override { PointerEntered.Invoke(event); }
    void OnPointerExit(const PointerEvent& event) override { PointerExited.Invoke(event); }
    void OnPointerDown(const PointerEvent& event) override { PointerDown.Invoke(event); }
    void OnPointerUp(const PointerEvent& event) override { PointerUp.Invoke(event); }
    void OnPointerClick(const PointerEvent& event) override { Clicked.Invoke(event); }

    Callbacks<const PointerEvent&> PointerEntered;
    Callbacks<const PointerEvent&> PointerExited;
    Callbacks<const PointerEvent&> PointerDown;
    Callbacks<const PointerEvent&> PointerUp;
    Callbacks<const PointerEvent&> Clicked;
};

} // namespace Engine
