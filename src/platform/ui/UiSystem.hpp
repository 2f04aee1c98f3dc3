#pragma once

#include "platform/render/DrawList.hpp"
#include "platform/ui/EventSystem.hpp"
#include "platform/ui/UiNode.hpp"

#include <cstdint>
#include <glm/vec2.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

class Canvas;
class CanvasGroup;
class GameObject;
class RenderTexture;
class UiTheme;
class World;

/// The interface of one world: every active Canvas of its scenes (the persistent one first)
/// laid out, hit-tested and drawn the same way headless and in the window.
///
/// Each frame, after input (`ProcessInput`, called by the program after its input is in), the
/// layout is brought up to date and the event system delivers pointer, key and gamepad events;
/// in the Render phase, after the world and its post effects, the layout is brought up to date
/// again and the draw list is built and handed to the render device over the screen image.
/// Layout and text shaping run only for what changed; a steady frame allocates nothing.
///
/// The screens report the active screen's class and the visible popups here for the run
/// summary. One per world; main thread only.
class UiSystem {
public:
    /// Joins `world`'s render step (through the render pipeline, which it attaches to the world).
    explicit UiSystem(World& world);
    ~UiSystem();
    UiSystem(const UiSystem&) = delete;
    UiSystem& operator=(const UiSystem&) = delete;

    /// The system of `world` (the first made, if it has several), or null; the world keeps
    /// the list, so no other world sees it.
    static UiSystem* Of(const World& world);

    /// The look (and the fonts) to draw with; null for none (nothing is drawn of text and icons).
    void SetTheme(const UiTheme* theme);
    const UiTheme* Theme() const { return _theme; }

    /// Adds a hook that runs ProcessInput in the world's input phase (for programs and tests
    /// with nothing else to run there first).
    void HookInput();
    /// Layout, then one frame of events from the current input state.
    void ProcessInput();
    /// Brings the layout up to date (the nodes, their rectangles): walks the canvases again only
    /// when the world's layout version, the screen's size or the theme moved since the last walk.
    void Refresh();
    /// Whether anything shows or reads the interface's picture (default true). A run that
    /// shows nothing (the headless game) turns it off: each frame still lays the interface out
    /// and delivers its events (`ProcessInput`), but the render step neither lays it out again
    /// nor builds a draw list (it stays empty) nor shapes text.
    void SetPainted(bool painted) { _painted = painted; }
    bool IsPainted() const { return _painted; }
    /// Lays out and builds the draw list, without drawing it.
    const DrawList& BuildDrawList();
    /// Builds the draw list (unless it was built this frame already) and draws it over `target`.
    void Render(RenderTexture& target);

    EventSystem& Events() { return _events; }
    /// The active interface objects of the last layout, back to front.
    const std::vector<UiNode>& Nodes() const { return _nodes; }
    const DrawList& LastDrawList() const { return _list; }
    /// Whether the last draw list hides the whole screen behind an opaque rectangle (a loading
    /// screen): nothing of the world shows then.
    bool CoversScreen() const { return _coversScreen; }
    /// The screen size the last layout used, pixels.
    glm::vec2 ScreenSize() const { return _screen; }

    /// The active interface objects (with a RectTransform) whose path holds the '/'-separated
    /// names of `path` in this order, the last being the object's own name
    /// (`MainMenu/PlayBtn` finds `UI/MainMenu/Buttons/PlayBtn`).
    std::vector<GameObject*> FindByPath(std::string_view path) const;

    // The run summary's view of the screens -------------------------------------------------
    /// The class name of the screen manager's active screen (empty: none).
    void SetActiveScreen(std::string className) { _activeScreen = std::move(className); }
    const std::string& ActiveScreen() const { return _activeScreen; }
    /// The visible popups' class names, bottom to top.
    void SetVisiblePopups(std::vector<std::string> popups) { _popups = std::move(popups); }
    const std::vector<std::string>& VisiblePopups() const { return _popups; }

private:
    void Walk(GameObject& object, const DrawRect& parent, float scale, float alpha, bool blocks, bool clipped,
              const DrawRect& clip, bool placed);
    void Paint();

    World& _world;
    const UiTheme* _theme = nullptr;
    EventSystem _events;
    std::vector<UiNode> _nodes;
    std::vector<Canvas*> _canvases;
    DrawList _list;
    bool _coversScreen = false;
    bool _painted = true;
    /// The frame whose draw list `_list` is; a program that looked at the list earlier in the
    /// frame (to tell whether anything changed) is not made to build it twice.
    uint64_t _builtFrame = UINT64_MAX;
    glm::vec2 _screen{0.0f, 0.0f};
    /// The screen's width / height at the last layout, for the objects' aspect variants.
    float _aspect = 1.0f;
    double _lastInputTime = -1.0;
    int _inputHook = 0;
    std::string _activeScreen;
    std::vector<std::string> _popups;
    /// The modal group around the object being walked.
    const CanvasGroup* _walkModal = nullptr;
    /// The world's layout version and the theme the nodes were laid out for (0: never laid out).
    uint64_t _laidOutFor = 0;
    const UiTheme* _laidOutTheme = nullptr;
};

} // namespace Engine
