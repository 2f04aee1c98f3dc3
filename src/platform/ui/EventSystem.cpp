/*
 * Turns one frame of mouse, touch, key and gamepad state into calls on the components under the
 * pointer or in focus. Touches are only queued as they arrive; Process then handles the mouse, the
 * queue, the upkeep of the selection and modal focus, and last the keys and the pad, so keys act
 * on the state the pointers left. Each pointer slot remembers what it hovers, pressed and may drag
 * between frames. The pointer and key paths meet in Select, which holds the single selection and
 * its ring, and all of them read the same node list, in draw order.
 */
#include "platform/ui/EventSystem.hpp"

#include "platform/engine/GameObject.hpp"
#include "platform/engine/Log.hpp"
#include "platform/engine/MessageText.hpp"
#include "platform/input/InputState.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/CanvasGroup.hpp"
#include "platform/ui/PointerEvents.hpp"
#include "platform/ui/ScrollView.hpp"
#include "platform/ui/Selectable.hpp"

#include <glm/geometric.hpp>

#include <cmath>

namespace Engine {
namespace {

enum TouchKind { TOUCH_DOWN, TOUCH_MOVE, TOUCH_UP };

// Null gives null, so the result of a Ref's Get can be passed straight in.
IPointerHandler* AsHandler(Component* c) {
    return c ? dynamic_cast<IPointerHandler*>(c) : nullptr;
}

/// The first active handler on `object` or above it that passes `accept`.
template <class F>
Component* HandlerFrom(GameObject* object, F&& accept) {
    // Climbs from the object hit towards the root, so a press on a label without a handler reaches
    // the button that holds it.
    for (GameObject* o = object; o; o = o->Parent()) {
        for (const auto& c : o->Components()) {
            auto* handler = dynamic_cast<IPointerHandler*>(c.get());
            if (handler && !c->IsDestroyRequested() && c->IsActiveAndEnabled() && accept(*handler)) {
                return c.get();
            }
        }
    }
    return nullptr;
}

PointerEvent EventOf(const EventSystem&, int id, glm::vec2 position, glm::vec2 delta, glm::vec2 press) {
    return PointerEvent{id, position, delta, press};
}

} // namespace

EventSystem::EventSystem() {
    // A frame rarely brings more touch events than this; the queue never allocates then.
    _touches.reserve(32);
}

void EventSystem::TouchDown(int id, glm::vec2 position) {
    _touches.push_back({TOUCH_DOWN, id, position});
}

void EventSystem::TouchMove(int id, glm::vec2 position) {
    _touches.push_back({TOUCH_MOVE, id, position});
}

void EventSystem::TouchUp(int id, glm::vec2 position) {
    _touches.push_back({TOUCH_UP, id, position});
}

// Returns null when the id is unknown and create is false, or when all MAX_POINTERS slots are
// taken, and the touch is then ignored. A free slot is reset before reuse so that no hover or
// press of an earlier touch carries over.
EventSystem::Pointer* EventSystem::Find(int id, bool create) {
    for (Pointer& p : _pointers) {
        if (p.InUse && p.Id == id) {
            return &p;
        }
    }
    if (!create) {
        return nullptr;
    }
    for (Pointer& p : _pointers) {
        if (!p.InUse) {
            p = Pointer{};
            p.InUse = true;
            p.Id = id;
            return &p;
        }
    }
    return nullptr;
}

GameObject* EventSystem::HitTest(glm::vec2 position) const {
    if (!_nodes) {
        return nullptr;
    }
    // Nodes come in draw order, so walking backwards meets the topmost first. A clipped node
    // counts only inside its clip rectangle, so its cut-off part cannot be hit.
    for (auto it = _nodes->rbegin(); it != _nodes->rend(); ++it) {
        const UiNode& node = *it;
        if (node.Target && node.Screen.Contains(position) &&
            (!node.Clipped || node.Clip.Contains(position))) {
            return node.Object;
        }
    }
    return nullptr;
}

Component* EventSystem::HandlerAt(glm::vec2 position) const {
    return HandlerFrom(HitTest(position), [](IPointerHandler&) { return true; });
}

void EventSystem::Process(const std::vector<UiNode>& nodes, const InputState* input, double seconds) {
    // Only the address is kept, and HitTest reads through it, so the caller's vector must outlive
    // any call made between frames.
    _nodes = &nodes;
    _modal = nullptr;
    for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
        if (it->Modal) {
            _modal = it->Modal;
            break;
        }
    }
    if (input) {
        Pointer* mouse = Find(MOUSE_POINTER, true);
        // Moving first means a press or release below acts at this frame's position, with enter
        // and exit already sent.
        Move(*mouse, input->MousePosition());
        bool pressed = input->IsMouseButtonPressed(MouseButton::Left);
        bool released = input->IsMouseButtonReleased(MouseButton::Left);
        bool held = input->IsMouseButtonHeld(MouseButton::Left);
        if (pressed && released && held) {
            // Released and pressed again within the frame.
            Up(*mouse);
            Down(*mouse);
        } else {
            // Press comes before release so that a click that starts and ends within one frame
            // still counts: Up does nothing until Down has marked the pointer as down.
            if (pressed) {
                Down(*mouse);
            }
            if (released) {
                Up(*mouse);
            }
        }
        if (input->MouseWheelDelta() != 0.0f) {
            Scroll(mouse->Position, input->MouseWheelDelta());
        }
    }
    for (std::size_t i = 0; i < _touches.size(); ++i) {
        // Reading by index and by copy stays valid even if a handler queues another touch and the
        // vector reallocates.
        TouchEvent t = _touches[i];
        if (t.Id <= MOUSE_POINTER) {
            continue;
        }
        // Only a touch down may claim a slot; a move or an up with an unknown id is dropped.
        Pointer* p = Find(t.Id, t.Kind == TOUCH_DOWN);
        if (!p) {
            continue;
        }
        Move(*p, t.Position);
        if (t.Kind == TOUCH_DOWN && !p->Down) {
            Down(*p);
        } else if (t.Kind == TOUCH_UP) {
            Up(*p);
            // A lifted finger hovers nothing.
            if (IPointerHandler* h = AsHandler(p->Hovered.Get())) {
                h->OnPointerExit(EventOf(*this, p->Id, p->Position, {}, p->PressPosition));
            }
            p->InUse = false;
        }
    }
    _touches.clear();

    // The control still exists but no longer takes input, so its selected state is taken off
    // before the reference is let go.
    if (Selectable* s = _selected.Get(); s && !Selected()) {
        s->SetSelected(false);
        _selected.Reset();
    }
    // Runs before the keys, so a key pressed in this frame already acts inside a popup that has
    // just opened. It also runs when there is no input.
    FollowModal();
    if (!input) {
        return;
    }
    glm::ivec2 direction{0, 0};
    if (input->IsKeyPressed(Key::Up) || input->IsGamepadButtonPressed(GamepadButton::DPadUp)) {
        direction = {0, -1};
    } else if (input->IsKeyPressed(Key::Down) || input->IsGamepadButtonPressed(GamepadButton::DPadDown)) {
        direction = {0, 1};
    } else if (input->IsKeyPressed(Key::Left) || input->IsGamepadButtonPressed(GamepadButton::DPadLeft)) {
        direction = {-1, 0};
    } else if (input->IsKeyPressed(Key::Right) || input->IsGamepadButtonPressed(GamepadButton::DPadRight)) {
        direction = {1, 0};
    }
    // Read even when a key has already given a direction, so that the stick's last direction and
    // repeat timer stay current.
    glm::ivec2 stick = StickDirection(*input, seconds);
    if (direction == glm::ivec2(0, 0)) {
        direction = stick;
    }
    if (direction != glm::ivec2(0, 0)) {
        _keysLast = true;
    }
    if (_navigation && direction != glm::ivec2(0, 0)) {
        Navigate(direction);
    }
    if (input->IsKeyPressed(Key::Enter) || input->IsKeyPressed(Key::Space) ||
        input->IsGamepadButtonPressed(GamepadButton::South)) {
        _keysLast = true;
        Submit();
    }
    if (_backEnabled &&
        (input->IsKeyPressed(Key::Escape) || input->IsGamepadButtonPressed(GamepadButton::East))) {
        _keysLast = true;
        Back();
    }
}

void EventSystem::Move(Pointer& p, glm::vec2 position) {
    glm::vec2 delta = position - p.Position;
    p.Position = position;
    // Looked up even when the pointer has not moved, because the controls under a still pointer
    // can change. The old handler gets its exit before the new one gets its enter.
    Component* hovered = HandlerAt(position);
    if (hovered != p.Hovered.Get()) {
        PointerEvent e = EventOf(*this, p.Id, position, delta, p.PressPosition);
        if (IPointerHandler* old = AsHandler(p.Hovered.Get())) {
            old->OnPointerExit(e);
        }
        p.Hovered = hovered;
        if (IPointerHandler* now = AsHandler(hovered)) {
            now->OnPointerEnter(e);
        }
    }
    if (!p.Down || delta == glm::vec2(0.0f)) {
        return;
    }
    PointerEvent e = EventOf(*this, p.Id, position, delta, p.PressPosition);
    IPointerHandler* drag = AsHandler(p.Dragged.Get());
    // Once a drag has begun it stays with the same handler wherever the pointer goes. Before that
    // the distance from the press must exceed the threshold: from (100, 100), a move to (106, 108)
    // is exactly 10 pixels and starts nothing, while (108, 108) is about 11.3 and does.
    if (p.Dragging) {
        if (drag) {
            drag->OnDrag(e);
        }
    } else if (drag && glm::length(position - p.PressPosition) > DRAG_THRESHOLD) {
        // The drag takes the pointer: what was pressed gets its release, and no click.
        if (p.Pressed.Get() != p.Dragged.Get()) {
            if (IPointerHandler* pressed = AsHandler(p.Pressed.Get())) {
                pressed->OnPointerUp(e);
            }
            // Keeps Up from sending a second release, or a click, to the handler released here.
            p.Cancelled = true;
        }
        p.Dragging = true;
        drag->OnBeginDrag(e);
        drag->OnDrag(e);
    }
}

void EventSystem::Down(Pointer& p) {
    _keysLast = false;
    p.Down = true;
    p.Dragging = false;
    p.Cancelled = false;
    p.PressPosition = p.Position;
    // One hit test serves two searches that may end at different components: for a button inside a
    // scroll view, the button is pressed while the view is what a drag would move.
    GameObject* hit = HitTest(p.Position);
    ReportDroppedPress(hit);
    Component* target = HandlerFrom(hit, [](IPointerHandler&) { return true; });
    p.Pressed = target;
    p.Dragged = HandlerFrom(hit, [](IPointerHandler& h) { return h.WantsDrag(); });
    PointerEvent e = EventOf(*this, p.Id, p.Position, {}, p.PressPosition);
    if (IPointerHandler* h = AsHandler(target)) {
        h->OnPointerDown(e);
    }
    IPointerHandler* drag = AsHandler(p.Dragged.Get());
    // Skips the distance threshold, but only when the component pressed is the one that drags; a
    // parent further up still has to wait for the threshold.
    if (drag && p.Dragged.Get() == target && drag->DragsAtOnce()) {
        p.Dragging = true;
        drag->OnBeginDrag(e);
    }
    // A press on a usable control moves the selection there without a ring. A press elsewhere
    // hides the ring but keeps the selection, so keys can carry on from it.
    auto* selectable = dynamic_cast<Selectable*>(target);
    if (selectable && selectable->Navigable() && selectable->IsInteractableInHierarchy()) {
        Select(selectable, false);
    } else {
        _ringVisible = false;
    }
}

void EventSystem::ReportDroppedPress(GameObject* hit) {
    // A group that stops pointers but takes no input (a screen fading in or out) swallows the
    // press: nothing under it gets it and nothing in it answers. Say so, or the player's (or a
    // script's) click is lost without a word.
    for (GameObject* o = hit; o; o = o->Parent()) {
        // Stops at the nearest such group, so a press logs at most one message; with no hit the
        // loop does not run.
        if (const auto* group = o->GetComponent<CanvasGroup>();
            group && group->Enabled() && !group->Interactable()) {
            Log::Info("A click on " + EscapeInput(hit->Path()) +
                      " was dropped: " + (o == hit ? std::string("it") : EscapeInput(o->Path())) +
                      " takes no input now (a screen fading in or out takes none)");
            return;
        }
    }
}

void EventSystem::Up(Pointer& p) {
    if (!p.Down) {
        return;
    }
    p.Down = false;
    PointerEvent e = EventOf(*this, p.Id, p.Position, {}, p.PressPosition);
    Component* pressed = p.Pressed.Get();
    if (IPointerHandler* h = AsHandler(pressed); h && !p.Cancelled) {
        h->OnPointerUp(e);
        // A click needs the release to land on the same handler as the press, so sliding off a
        // button before letting go calls it off.
        if (HandlerAt(p.Position) == pressed) {
            h->OnPointerClick(e);
        }
    }
    // Checked apart from the press, because a cancelled press still has a drag to end.
    if (p.Dragging) {
        if (IPointerHandler* drag = AsHandler(p.Dragged.Get())) {
            drag->OnEndDrag(e);
        }
    }
    p.Dragging = false;
    p.Pressed.Reset();
    p.Dragged.Reset();
}

// Offers the wheel to each active handler from the object hit upwards until one returns true, so
// an inner handler that declines passes it to an outer one.
void EventSystem::Scroll(glm::vec2 position, float notches) {
    for (GameObject* o = HitTest(position); o; o = o->Parent()) {
        for (const auto& c : o->Components()) {
            auto* handler = dynamic_cast<IPointerHandler*>(c.get());
            if (handler && c->IsActiveAndEnabled() && handler->OnScroll(notches)) {
                return;
            }
        }
    }
}

Selectable* EventSystem::Selected() const {
    Selectable* s = _selected.Get();
    return s && s->IsInteractableInHierarchy() ? s : nullptr;
}

void EventSystem::Select(Selectable* selectable, bool showRing) {
    Selectable* before = _selected.Get();
    if (before && before != selectable) {
        before->SetSelected(false);
    }
    _selected = selectable;
    _ringVisible = showRing;
    if (!selectable) {
        return;
    }
    selectable->SetSelected(true);
    // Scrolls only when the selection changes, so pressing the control already selected does not
    // shift the view under the pointer.
    if (before != selectable) {
        if (auto* scroll = selectable->GetGameObject().GetComponentInParent<ScrollView>()) {
            if (auto* rect = selectable->GetGameObject().GetComponent<RectTransform>()) {
                scroll->ScrollIntoView(rect->Rect());
            }
        }
    }
}

void EventSystem::Navigate(glm::ivec2 direction) {
    if (!_nodes) {
        return;
    }
    Selectable* current = SelectedInScope();
    if (current && !_ringVisible) {
        // The first key after the mouse shows where the focus is before it moves it.
        _ringVisible = true;
        return;
    }
    // The control gets the direction first; when it returns true it has used it, and the selection
    // stays.
    if (current && current->OnMove(direction)) {
        return;
    }
    const UiNode* from = nullptr;
    const UiNode* first = nullptr;
    const UiNode* marked = nullptr;
    // One pass finds the selected control's node and the two fallbacks: the first marked control
    // and the first usable one. Without a node for the selection there is no position to move
    // from, so focus starts at a fallback instead.
    for (const UiNode& node : *_nodes) {
        Selectable* s = node.Parts.Select;
        if (!s || !s->Navigable() || !s->IsInteractableInHierarchy() || !InScope(node)) {
            continue;
        }
        if (s == current) {
            from = &node;
        }
        if (!first) {
            first = &node;
        }
        if (!marked && s->FirstSelected()) {
            marked = &node;
        }
    }
    if (!from) {
        const UiNode* start = marked ? marked : first;
        if (start) {
            Select(start->Parts.Select, true);
        }
        return;
    }
    glm::vec2 dir{static_cast<float>(direction.x), static_cast<float>(direction.y)};
    glm::vec2 origin = from->Screen.Centre();
    const UiNode* best = nullptr;
    float bestScore = 0.0f;
    for (const UiNode& node : *_nodes) {
        Selectable* s = node.Parts.Select;
        if (!s || s == current || !s->Navigable() || !s->IsInteractableInHierarchy() || !InScope(node)) {
            continue;
        }
        glm::vec2 d = node.Screen.Centre() - origin;
        float along = glm::dot(d, dir);
        // Drops controls behind or exactly level with the origin, which also keeps the division
        // below from meeting a zero distance.
        if (along <= 0.0f) {
            continue;
        }
        // Nearest first, and straight ahead before off to the side.
        float score = along / glm::dot(d, d);
        // The score is the distance ahead over the squared distance. A control 100 pixels straight
        // ahead scores 100 / 10000 = 0.01, while one 80 ahead and 60 aside, equally far away,
        // scores 0.008. On a tie the earlier node stays.
        if (score > bestScore) {
            bestScore = score;
            best = &node;
        }
    }
    if (best) {
        Select(best->Parts.Select, true);
    }
}

void EventSystem::Submit() {
    Selectable* s = SelectedInScope();
    if (!s) {
        // Nothing chosen yet: confirming presses the screen's own first choice (its primary
        // action, marked "firstSelected"); with none marked, it only shows where focus starts.
        s = StartSelectable();
        if (!s) {
            return;
        }
        Select(s, true);
        if (!s->FirstSelected()) {
            return;
        }
    }
    // A control chosen by pointer has no ring yet; confirming shows it and submits at once, unlike
    // Navigate, where the first key only shows the ring.
    _ringVisible = true;
    s->OnSubmit();
}

Selectable* EventSystem::StartSelectable() const {
    if (!_nodes) {
        return nullptr;
    }
    Selectable* first = nullptr;
    for (const UiNode& node : *_nodes) {
        Selectable* s = node.Parts.Select;
        if (!s || !s->Navigable() || !s->IsInteractableInHierarchy() || !InScope(node)) {
            continue;
        }
        // A marked control wins even when unmarked ones come before it, so the first usable one is
        // only remembered while the scan goes on.
        if (s->FirstSelected()) {
            return s;
        }
        if (!first) {
            first = s;
        }
    }
    return first;
}

void EventSystem::FollowModal() {
    if (_modal) {
        if (_modal != _followedModal) {
            // A popup has opened: the focus goes into it (once its controls take input), with
            // the ring when the player was using keys or the pad, and comes back to the control
            // it left when the popup has gone.
            _followedModal = _modal;
            // When the selection already lies inside the new group there is nothing to move or to
            // restore later.
            if (!SelectedInScope()) {
                // Must be read before the ring is hidden below. The same value decides whether the
                // ring shows when focus enters the group and when it returns.
                _modalRing = _ringVisible || _keysLast;
                if (Selected()) {
                    _beforeModal = _selected;
                    _selected->SetSelected(false);
                    _selected.Reset();
                }
                _ringVisible = false;
                _modalFocusPending = true;
            }
        }
        // Tried again each frame, because StartSelectable finds nothing while the popup's controls
        // take no input, for example during a fade.
        if (_modalFocusPending && !SelectedInScope()) {
            if (Selectable* start = StartSelectable()) {
                Select(start, _modalRing);
                _modalFocusPending = false;
            }
        }
        return;
    }
    _followedModal = nullptr;
    _modalFocusPending = false;
    // Focus goes back only if nothing else is selected, so a control the player has pressed in the
    // meantime keeps it.
    if (Selectable* before = _beforeModal.Get(); before && !Selected() && before->IsInteractableInHierarchy()) {
        Select(before, _modalRing);
    }
    _beforeModal.Reset();
}

// Compares addresses without reading the group. With no modal group on screen, every node is in
// scope.
bool EventSystem::InScope(const UiNode& node) const {
    return !_modal || node.Modal == _modal;
}

Selectable* EventSystem::SelectedInScope() const {
    Selectable* s = Selected();
    if (!s || !_modal || !_nodes) {
        return s;
    }
    // The node list tells which modal group a control belongs to. While a group is up, a selected
    // control with no node counts as out of reach; with none up, it is returned without this
    // search.
    for (const UiNode& node : *_nodes) {
        if (node.Parts.Select == s) {
            return InScope(node) ? s : nullptr;
        }
    }
    return nullptr;
}

void EventSystem::Back() {
    if (_nodes) {
        // Walks from the topmost node down, so the back button of a popup is clicked before one on
        // the screen beneath it. BackPressed is raised only when no button qualifies.
        for (auto it = _nodes->rbegin(); it != _nodes->rend(); ++it) {
            auto* button = dynamic_cast<Button*>(it->Parts.Select);
            if (button && button->IsBack() && button->IsInteractableInHierarchy() && InScope(*it)) {
                button->Click();
                return;
            }
        }
    }
    BackPressed.Invoke();
}

glm::ivec2 EventSystem::StickDirection(const InputState& input, double seconds) {
    float x = input.GamepadAxisValue(GamepadAxis::LeftX);
    float y = input.GamepadAxisValue(GamepadAxis::LeftY);
    glm::ivec2 now{0, 0};
    // The axis pushed further wins, and a tie goes to the horizontal: (0.6, -0.7) gives up, (0.7,
    // 0.7) gives right.
    if (std::abs(x) >= STICK_THRESHOLD || std::abs(y) >= STICK_THRESHOLD) {
        now =
            std::abs(x) >= std::abs(y) ? glm::ivec2(x > 0.0f ? 1 : -1, 0) : glm::ivec2(0, y > 0.0f ? 1 : -1);
    }
    // Letting go clears the stored direction, so the next push counts as new and acts at once.
    if (now == glm::ivec2(0, 0)) {
        _stickDirection = now;
        return now;
    }
    if (now != _stickDirection) {
        _stickDirection = now;
        _stickRepeat = REPEAT_DELAY;
        return now;
    }
    // A held stick steps once at the push, again after 0.45 s and then about every 0.15 s. Adding
    // the interval instead of assigning it carries any overshoot along: a timer at -0.02 becomes
    // 0.13.
    _stickRepeat -= seconds;
    if (_stickRepeat <= 0.0) {
        _stickRepeat += REPEAT_INTERVAL;
        return now;
    }
    return {0, 0};
}

} // namespace Engine
