/*
 * Lays out a world's canvases, delivers input to them and paints them. Refresh walks the outermost
 * enabled canvases into one flat list of nodes, back to front, and leaves that list alone while
 * the layout version, screen size and theme stay the same. The input step passes the nodes to the
 * event system and painting reads the same nodes, so what is hit and what is drawn share their
 * rectangles. The render pipeline calls back into Render, which reuses a draw list built earlier
 * in the same frame.
 */
#include "platform/ui/UiSystem.hpp"

#include "platform/engine/GameObject.hpp"
#include "platform/engine/Scene.hpp"
#include "platform/engine/World.hpp"
#include "platform/input/Input.hpp"
#include "platform/render/Graphics.hpp"
#include "platform/render/RenderPipeline.hpp"
#include "platform/render/RenderTexture.hpp"
#include "platform/render/Screen.hpp"
#include "platform/ui/AspectLayout.hpp"
#include "platform/ui/Canvas.hpp"
#include "platform/ui/CanvasGroup.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/LayoutGroup.hpp"
#include "platform/ui/ScrollView.hpp"
#include "platform/ui/Selectable.hpp"
#include "platform/ui/Slider.hpp"
#include "platform/ui/Text.hpp"
#include "platform/ui/UiTheme.hpp"

#include <algorithm>
#include <utility>

namespace Engine {
namespace {

/// The interface systems of a world, kept by the world: the first made is the one `Of` names.
struct WorldUi {
    // Not owned: a system adds itself when constructed and removes itself when destroyed.
    std::vector<UiSystem*> Systems;
};

/// Whether `canvas` lies inside another enabled canvas (whose walk lays it out).
bool InsideAnotherCanvas(const Canvas& canvas) {
    for (const GameObject* o = canvas.GetGameObject().Parent(); o; o = o->Parent()) {
        if (const Canvas* outer = o->GetComponent<Canvas>(); outer && outer->Enabled()) {
            return true;
        }
    }
    return false;
}

/// Whether `path` names `object`: its parts appear in this order along the object's path, the
/// last being the object's own name.
bool PathMatches(const GameObject& object, std::string_view path) {
    std::size_t end = path.size();
    std::size_t slash = path.rfind('/');
    std::string_view last = slash == std::string_view::npos ? path : path.substr(slash + 1);
    if (last != object.Name()) {
        return false;
    }
    end = slash == std::string_view::npos ? 0 : slash;
    const GameObject* at = object.Parent();
    // Matches the remaining parts from right to left, each at the nearest ancestor with that name,
    // skipping those between. For `MainMenu/PlayBtn` the part left is "MainMenu" (end is 8): the
    // search starts at the parent `Buttons`, passes it and stops at `MainMenu`. Taking the nearest
    // match leaves the most ancestors for the parts still to come.
    while (end > 0) {
        std::size_t from = path.rfind('/', end - 1);
        std::size_t start = from == std::string_view::npos ? 0 : from + 1;
        std::string_view part = path.substr(start, end - start);
        while (at && at->Name() != part) {
            at = at->Parent();
        }
        if (!at) {
            return false;
        }
        at = at->Parent();
        end = from == std::string_view::npos ? 0 : from;
    }
    return true;
}

// An inactive or doomed object hides its whole subtree from the search. One without a
// RectTransform is not returned itself, but its children are still searched.
void CollectByPath(GameObject& object, std::string_view path, std::vector<GameObject*>& out) {
    if (!object.ActiveSelf() || object.IsDestroyRequested()) {
        return;
    }
    if (object.GetComponent<RectTransform>() && PathMatches(object, path)) {
        out.push_back(&object);
    }
    for (const auto& child : object.Children()) {
        CollectByPath(*child, path, out);
    }
}

} // namespace

UiSystem::UiSystem(World& world)
    : _world(world) {
    world.Locals().Get<WorldUi>().Systems.push_back(this);
    _nodes.reserve(256);
    // Screen pixels: shapes' edges fade over one pixel.
    _list.SetFeather(1.0f);
    _canvases.reserve(8);
    // The callback holds `this`, so the destructor has to clear it. The check keeps this system
    // from drawing while the pipeline is attached to another world.
    RenderPipeline::SetInterfaceDrawer([this](RenderTexture& screen) {
        if (RenderPipeline::AttachedWorld() == &_world) {
            Render(screen);
        }
    });
    RenderPipeline::AttachTo(world);
}

UiSystem::~UiSystem() {
    RenderPipeline::SetInterfaceDrawer(nullptr);
    // An id of 0 means HookInput was not used.
    if (_inputHook != 0 && _world.IsRunning()) {
        _world.RemoveFrameHook(_inputHook);
    }
    if (WorldUi* mine = _world.Locals().Find<WorldUi>()) {
        std::erase(mine->Systems, this);
    }
    // Cleared only while this system's theme is the current one, so a theme set since by someone
    // else stays.
    if (_theme && UiTheme::Current() == _theme) {
        UiTheme::SetCurrent(nullptr);
    }
}

UiSystem* UiSystem::Of(const World& world) {
    const WorldUi* mine = world.Locals().Find<WorldUi>();
    return mine && !mine->Systems.empty() ? mine->Systems.front() : nullptr;
}

// Keeps the pointer, not a copy: the theme has to outlive its use here. Making it current lets
// colour and size names resolve against it.
void UiSystem::SetTheme(const UiTheme* theme) {
    _theme = theme;
    UiTheme::SetCurrent(theme);
}

void UiSystem::HookInput() {
    // The stored id makes a second call do nothing, so input is not processed twice in a frame.
    if (_inputHook == 0) {
        _inputHook = _world.AddFrameHook(FramePhase::Input, [this] { ProcessInput(); });
    }
}

void UiSystem::ProcessInput() {
    // Comes first, so that events are tested against this frame's rectangles.
    Refresh();
    double now = _world.GetTime().RealTime;
    // A negative last time marks the first call, which has no earlier frame to measure from and
    // counts as zero seconds.
    double seconds = _lastInputTime < 0.0 ? 0.0 : now - _lastInputTime;
    _lastInputTime = now;
    _events.Process(_nodes, Input::State(), seconds);
}

void UiSystem::Refresh() {
    // The current theme is held outside this system and may have been changed since, so it is put
    // back before the comparison below and before the walk.
    if (_theme) {
        UiTheme::SetCurrent(_theme);
    }
    glm::vec2 screen{static_cast<float>(Screen::Width()), static_cast<float>(Screen::Height())};
    // Nothing the layout reads has changed since it was made (the world's layout version counts
    // every such change): its nodes and rectangles stand.
    if (_laidOutFor == _world.LayoutVersion() && screen == _screen && _laidOutTheme == UiTheme::Current()) {
        return;
    }
    // Taken before the walk: a change the walk makes itself (an aspect variant applied, a scroll
    // offset held to its new extent) is laid out again at the next refresh, as it always was.
    _laidOutFor = _world.LayoutVersion();
    _laidOutTheme = UiTheme::Current();
    _nodes.clear();
    _canvases.clear();
    _walkModal = nullptr;
    _screen = screen;
    _aspect = _screen.x / _screen.y;
    // The world lists the enabled canvases in hierarchy order (the persistent scene's first);
    // those inside another are laid out by its walk.
    for (Component* component : _world.Enabled(Canvas::StaticTypeId())) {
        auto* canvas = static_cast<Canvas*>(component);
        if (!InsideAnotherCanvas(*canvas)) {
            _canvases.push_back(canvas);
        }
    }
    // Ascending sort order, scene order among equals (insertion sort: stable, no allocation).
    for (std::size_t i = 1; i < _canvases.size(); ++i) {
        Canvas* c = _canvases[i];
        std::size_t j = i;
        // Strictly greater, so equal orders are not swapped: 2a, 0, 2b becomes 0, 2a, 2b.
        while (j > 0 && _canvases[j - 1]->SortOrder() > c->SortOrder()) {
            _canvases[j] = _canvases[j - 1];
            --j;
        }
        _canvases[j] = c;
    }
    for (Canvas* canvas : _canvases) {
        float scale = canvas->ScaleFor(_screen);
        // The root is in canvas units, not pixels: a screen 1920 wide at scale 1.5 gives a root
        // 1280 wide.
        DrawRect root{0.0f, 0.0f, _screen.x / scale, _screen.y / scale};
        GameObject& object = canvas->GetGameObject();
        if (auto* rect = object.GetComponent<RectTransform>()) {
            rect->PlaceAt(root, scale);
            // Passed as already placed, because PlaceAt has just set the canvas's rectangle and
            // Walk must not place it again.
            Walk(object, root, scale, 1.0f, true, false, {}, true);
        }
    }
}

// Appends the object's node and then its children's, so a parent lies behind its children and a
// later sibling in front of an earlier one. Alpha, blocking and clip are inherited through the
// arguments; the modal group travels in `_walkModal` and is restored on the way out. An object
// without a RectTransform ends its branch: nothing below it is laid out.
void UiSystem::Walk(GameObject& object, const DrawRect& parent, float scale, float alpha, bool blocks,
                    bool clipped, const DrawRect& clip, bool placed) {
    if (!object.ActiveSelf() || object.IsDestroyRequested()) {
        return;
    }
    auto* rect = object.GetComponent<RectTransform>();
    if (!rect) {
        return;
    }
    const RectTransform::Parts& parts = rect->Find();
    // Before Place, so that the rectangle is computed from the variant for this screen shape.
    if (parts.Variants) {
        parts.Variants->Apply(*rect, _aspect);
    }
    if (!placed) {
        rect->Place(parent, scale);
    }
    // Kept so that a modal group found here does not leak to this object's siblings.
    const CanvasGroup* outerModal = _walkModal;
    if (parts.Group && parts.Group->Enabled()) {
        // Alphas multiply down the tree: 0.5 inside 0.5 gives 0.25. Once a group stops blocking
        // pointers, no group below it can turn that back on.
        alpha *= parts.Group->Alpha();
        blocks = blocks && parts.Group->BlocksPointerInput();
        if (parts.Group->Modal()) {
            _walkModal = parts.Group;
        }
    }
    LayoutGroup* layout = parts.Layout && parts.Layout->Enabled() ? parts.Layout : nullptr;
    if (layout) {
        // The children's sizes for this screen's shape, before the group reads them.
        for (const auto& child : object.Children()) {
            if (auto* childRect = child->ActiveSelf() ? child->GetComponent<RectTransform>() : nullptr) {
                if (AspectLayout* variants = childRect->Find().Variants) {
                    variants->Apply(*childRect, _aspect);
                }
            }
        }
        // Runs before the children are walked; those the group arranges are then passed as placed,
        // or Walk would overwrite their rectangles.
        layout->Arrange(*rect, scale);
    }
    UiNode node;
    node.Object = &object;
    node.Rect = rect;
    node.Parts = parts;
    node.Screen = rect->ScreenRect();
    node.Clipped = clipped;
    // The inherited clip, not the object's own: a scroll view limits its children, not itself.
    node.Clip = clip;
    node.Alpha = alpha;
    // An enabled picture or label has to ask for raycasts, while a handler makes the object a
    // target by itself.
    bool target = (parts.Picture && parts.Picture->Enabled() && parts.Picture->RaycastTarget()) ||
                  (parts.Label && parts.Label->Enabled() && parts.Label->RaycastTarget()) ||
                  parts.Handler != nullptr;
    node.Target = blocks && target;
    node.Modal = _walkModal;
    _nodes.push_back(node);

    ScrollView* scroll = parts.Scroll && parts.Scroll->Enabled() ? parts.Scroll : nullptr;
    DrawRect childClip = clip;
    bool childClipped = clipped;
    if (scroll) {
        // A scroll view inside another shows its children only where both areas overlap.
        childClip = clipped ? clip.Intersect(node.Screen) : node.Screen;
        childClipped = true;
    }
    const DrawRect& own = rect->Rect();
    bool contentSeen = false;
    for (std::size_t i = 0; i < object.Children().size(); ++i) {
        GameObject& child = *object.Children()[i];
        if (!child.ActiveSelf()) {
            continue;
        }
        auto* childRect = child.GetComponent<RectTransform>();
        bool childPlaced = layout && childRect && !childRect->IgnoreLayout();
        // The first active child with a RectTransform is the scrolled content. It is placed
        // against the scroll view's content parent, the later children against the view's own
        // rectangle.
        if (scroll && childRect && !contentSeen) {
            contentSeen = true;
            Walk(child, scroll->ContentParent(own), scale, alpha, blocks, childClipped, childClip,
                 childPlaced);
            // The content's extent, unscrolled, limits the offset.
            DrawRect content = childRect->Rect();
            // Adding the offset back undoes the scrolling: content found at Y -120 with an offset
            // of 120 is reported at 0. Otherwise the extent would move with every scroll.
            content.X += scroll->Offset().x;
            content.Y += scroll->Offset().y;
            scroll->SetExtent(own, content);
            continue;
        }
        Walk(child, own, scale, alpha, blocks, childClipped, childClip, childPlaced);
    }
    // Every return above comes before `_walkModal` can change, so this one restore is enough.
    _walkModal = outerModal;
}

const DrawList& UiSystem::BuildDrawList() {
    Refresh();
    if (_painted) {
        Paint();
    }
    // Tells Render that this frame's list is done, so it does not build it again.
    _builtFrame = _world.GetTime().FrameCount;
    return _list;
}

// Draws the nodes in list order and then the focus ring, so the ring lies over everything else.
// Relies on Refresh having run: rectangles, clips and alphas are taken from the nodes as they are.
void UiSystem::Paint() {
    _list.Clear();
    _coversScreen = false;
    const DrawRect screen{0.0f, 0.0f, _screen.x, _screen.y};
    for (const UiNode& node : _nodes) {
        if (node.Alpha <= 0.0f) {
            continue;
        }
        // The list keeps its clip from one node to the next, so it is set or cleared for each.
        if (node.Clipped) {
            _list.SetClip(node.Clip);
        } else {
            _list.SetNoClip();
        }
        float scale = node.Rect->Scale();
        // The selectable's tint colours the picture and the bar. The label below is given white
        // instead, so its text does not follow the state tint.
        Color tint = node.Parts.Select ? node.Parts.Select->CurrentTint() : Color::White();
        if (node.Parts.Picture && node.Parts.Picture->Enabled()) {
            node.Parts.Picture->Paint(_list, node.Screen, scale, node.Alpha, tint);
            // Intersecting with the screen gives the screen back only when the rectangle encloses
            // it: a node at -10,-10 of 1300 by 740 covers a 1280 by 720 screen. The clip must
            // enclose it too, and the picture must hide what is behind it at this alpha and tint.
            if (!_coversScreen && node.Screen.Intersect(screen) == screen &&
                (!node.Clipped || node.Clip.Intersect(screen) == screen) &&
                node.Parts.Picture->HidesWhatIsBehind(node.Alpha, tint)) {
                _coversScreen = true;
            }
        }
        if (node.Parts.Bar && node.Parts.Bar->Enabled()) {
            node.Parts.Bar->Paint(_list, node.Screen, scale, node.Alpha, tint);
        }
        if (node.Parts.Label && node.Parts.Label->Enabled()) {
            node.Parts.Label->Paint(_list, node.Screen, scale, node.Alpha, Color::White());
        }
    }
    _list.SetNoClip();
    if (Selectable* selected = _events.FocusRingVisible() ? _events.Selected() : nullptr) {
        // The ring needs the selected object's node: one that is not in the layout, or is fully
        // transparent, gets no ring.
        for (const UiNode& node : _nodes) {
            if (node.Parts.Select != selected || node.Alpha <= 0.0f) {
                continue;
            }
            float scale = node.Rect->Scale();
            const UiTheme* theme = _theme;
            float offset = (theme ? theme->FocusOffset() : 5.0f) * scale;
            float width = (theme ? theme->FocusWidth() : 4.0f) * scale;
            Color color = theme ? theme->FocusColor() : Color::White();
            color.a *= node.Alpha;
            float radius = node.Parts.Picture ? node.Parts.Picture->Radius() * scale : 0.0f;
            // The ring grows by offset plus width on each side. With 5 and 4 at scale 1, a 100 by
            // 40 node gets a ring of 118 by 58, and a corner radius of 8 becomes 17 so the curves
            // stay parallel. Square corners stay square.
            DrawRect ring{node.Screen.X - offset - width, node.Screen.Y - offset - width,
                          node.Screen.Width + 2.0f * (offset + width),
                          node.Screen.Height + 2.0f * (offset + width)};
            if (node.Clipped) {
                _list.SetClip(node.Clip);
            }
            _list.RoundedOutline(ring, radius > 0.0f ? radius + offset + width : 0.0f, width, color);
            _list.SetNoClip();
            break;
        }
    }
}

void UiSystem::Render(RenderTexture& target) {
    if (!_painted) {
        // Nothing shows it: the layout of the frame's input step stands (whatever reads the
        // layout later, a script's click, lays it out again first).
        return;
    }
    if (_builtFrame != _world.GetTime().FrameCount) {
        BuildDrawList();
    }
    // Even when empty: the interface laid over the picture before must go.
    Graphics::DrawInterface(target, _list);
}

std::vector<GameObject*> UiSystem::FindByPath(std::string_view path) const {
    std::vector<GameObject*> found;
    if (path.empty()) {
        return found;
    }
    // Searches the scenes' objects directly, not the nodes of the last layout, so no Refresh is
    // needed first.
    for (Scene* scene : {&_world.PersistentScene(), &_world.ActiveScene()}) {
        for (const auto& root : scene->Roots()) {
            CollectByPath(*root, path, found);
        }
        // When the persistent scene is also the active one, a second round would list the same
        // objects twice.
        if (&_world.PersistentScene() == &_world.ActiveScene()) {
            break;
        }
    }
    return found;
}

} // namespace Engine
