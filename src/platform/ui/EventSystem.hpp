#pragma once

#include "platform/engine/Callbacks.hpp"
#include "platform/engine/Object.hpp"
#include "platform/ui/UiNode.hpp"

#include <glm/vec2.hpp>

#include <array>
#include <vector>

namespace Engine {

class Component;
class InputState;
class Selectable;

/// Turns pointers, keys and the gamepad into interface events, once a frame after input.
///
/// Pointers: the topmost object under a pointer that accepts input (a raycast target under
/// canvas groups that all block pointer input) receives enter, exit, down, up and click, and
/// drags go to sliders and scroll views; a canvas group that does not block pointer input lets
/// pointers through to what lies under it, one that is not interactable disables its controls.
/// The mouse is pointer 0 (its left button); touches are fed by `TouchDown/Move/Up` with ids
/// from 1, several at once.
///
/// Keyboard and gamepad: one selected control with a visible focus ring; arrows, the D-pad and
/// the left stick move the selection to the nearest control in that direction (a selected slider
/// takes left and right itself); Enter, Space and the south button submit it; Escape and the east
/// button are "back": they click the topmost active, interactable back button (Button "back"),
/// else raise BackPressed. A pointer press selects the control pressed and hides the ring until
/// the next key. While a modal canvas group is on screen, keys and the pad reach only the
/// controls inside the topmost one: as it opens the focus moves into it (to its first selected
/// control, once it takes input) and returns where it was when the group is gone. Main thread
/// only.
class EventSystem {
public:
    static constexpr int MOUSE_POINTER = 0;
    static constexpr int MAX_POINTERS = 11;
    /// Pixels a pressed pointer moves before a scroll view takes it as a drag.
    static constexpr float DRAG_THRESHOLD = 10.0f;
    /// The stick's deflection that counts as a direction, and its repeat delays, seconds.
    static constexpr float STICK_THRESHOLD = 0.5f;
    static constexpr double REPEAT_DELAY = 0.45;
    static constexpr double REPEAT_INTERVAL = 0.15;

    EventSystem();

    /// One frame of events over `nodes` (the last layout, draw order), reading `input` (may be
    /// null), `seconds` of unscaled time after the previous frame.
    void Process(const std::vector<UiNode>& nodes, const InputState* input, double seconds);

    // Touches, for the backend (several at once; ids 1 and up) --------------------------------
    void TouchDown(int id, glm::vec2 position);
    void TouchMove(int id, glm::vec2 position);
    void TouchUp(int id, glm::vec2 position);

    // Hit testing -------------------------------------------------------------------------------
    /// The topmost object at `position` (screen pixels) that takes pointers, or null.
    GameObject* HitTest(glm::vec2 position) const;

    // Selection ---------------------------------------------------------------------------------
    /// The selected control, or null (also once it is gone, inactive or not interactable).
    Selectable* Selected() const;
    /// Selects `selectable` (null: none); `showRing` shows the focus ring.
    void Select(Selectable* selectable, bool showRing);
    bool FocusRingVisible() const { return _ringVisible && Selected(); }
    /// Arrow keys, D-pad and stick move the selection (default on).
    void SetNavigationEnabled(bool enabled) { _navigation = enabled; }
    bool NavigationEnabled() const { return _navigation; }

    /// Whether Escape and the east button mean "back" (default on). A screen where they mean
    /// something else (the level's pause, the handbrake) turns it off while it is shown.
    void SetBackEnabled(bool enabled) { _backEnabled = enabled; }
    bool BackEnabled() const { return _backEnabled; }

    /// Escape or the east button when no back button is active.
    Callbacks<> BackPressed;

private:
    struct Pointer {
        bool InUse = false;
        int Id = 0;
        glm::vec2 Position{0.0f, 0.0f};
        bool Down = false;
        bool Dragging = false;
        bool Cancelled = false;
        glm::vec2 PressPosition{0.0f, 0.0f};
        Ref<Component> Hovered;
        Ref<Component> Pressed;
        Ref<Component> Dragged;
    };
    struct TouchEvent {
        int Kind = 0;
        int Id = 0;
        glm::vec2 Position{0.0f, 0.0f};
    };

    Pointer* Find(int id, bool create);
    Component* HandlerAt(glm::vec2 position) const;
    void Move(Pointer& p, glm::vec2 position);
    void Down(Pointer& p);
    void Up(Pointer& p);
    /// Logs a press that lands on a part of the interface that takes no input now.
    void ReportDroppedPress(GameObject* hit);
    void Scroll(glm::vec2 position, float notches);
    void Navigate(glm::ivec2 direction);
    void Submit();
    /// Where keyboard and gamepad focus starts on the screen as it is: the first selectable
    /// marked "firstSelected", else the first one; null when there is none.
    Selectable* StartSelectable() const;
    void Back();
    /// Whether keys and the pad may reach the control of `node` (inside the topmost modal group,
    /// when there is one).
    bool InScope(const UiNode& node) const;
    /// Moves the focus into a modal group that opened over it, and back once it has gone.
    void FollowModal();
    /// The selected control if keys may reach it, else null.
    Selectable* SelectedInScope() const;
    glm::ivec2 StickDirection(const InputState& input, double seconds);

    const std::vector<UiNode>* _nodes = nullptr;
    /// The topmost modal canvas group of this frame's nodes, or null.
    const CanvasGroup* _modal = nullptr;
    /// The control focused when a modal group took the focus, and whether its ring showed.
    Ref<Selectable> _beforeModal;
    bool _modalRing = false;
    bool _modalFocusPending = false;
    /// The modal group the focus has followed, or null.
    const CanvasGroup* _followedModal = nullptr;
    /// The last input for the interface was a key or the pad (not a pointer).
    bool _keysLast = false;
    std::array<Pointer, MAX_POINTERS> _pointers;
    bool _mouseSeen = false;
    std::vector<TouchEvent> _touches;
    Ref<Selectable> _selected;
    bool _ringVisible = false;
    bool _navigation = true;
    bool _backEnabled = true;
    glm::ivec2 _stickDirection{0, 0};
    double _stickRepeat = 0.0;
};

} // namespace Engine
