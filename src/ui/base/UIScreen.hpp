#pragma once

#include "core/Event.hpp"
#include "platform/engine/Behaviour.hpp"
#include "platform/engine/Object.hpp"

#include <functional>
#include <string>

namespace UI {
class UIManager;
} // namespace UI

namespace UI::Base {

/// A parameterless completion; may be empty.
using Callback = std::function<void()>;

/// Base of every full screen and popup: shown and hidden at once or with its kind's transition,
/// with four hooks for the subclass around each change. For a transition, the caller's
/// completion runs first, then the screen's own OnShown / OnHidden hook, then
/// `VisibilityChanged`. Screens run after the default-order components of a frame.
///
/// Authored field: "_showOnStart" (default false): whether the screen shows itself when it
/// starts; otherwise it hides itself, so every screen passes through its show or hide hooks
/// once before its first frame. A screen's object must be active when the scene starts for this
/// to happen before it is first used.
class UIScreen : public Engine::Behaviour {
public:
    static constexpr const char* TYPE_NAME = "UIScreen";
    static constexpr int EXECUTION_ORDER = 100;

    int ExecutionOrder() const override { return EXECUTION_ORDER; }
    void LoadFields(const Engine::JsonFields& fields) override;

    /// Shows with the kind's transition. `onHide` runs once, when the next `Hide` completes.
    void Show(Callback onComplete = {}, Callback onHide = {});
    /// Hides with the kind's transition; a screen that can't be hidden now (not fully shown)
    /// runs only its OnHideStart hook.
    void Hide(Callback onComplete = {});
    void ShowInstant();
    /// Hides at once; neither runs nor forgets the `onHide` of the last `Show`.
    void HideInstant();
    virtual bool IsVisible() const = 0;

    /// What "back" (Escape, the pad's east button) means on this screen; false when it means
    /// nothing here. The interface's back action calls it on the topmost visible screen.
    virtual bool OnBack() { return false; }

    /// True once the screen has become visible, false once it has become hidden.
    Core::Event<bool> VisibilityChanged;

    /// The screen manager (`UIManager::Instance()`, kept once found); null while there is none.
    UIManager* GetUIManager();

protected:
    /// Whether a screen change the player asks for (`what`: the button's words) can start now:
    /// while one is under way (a fade, a level loading) a second press is dropped with one info
    /// line (`UIManager::TakesPlayerSwitch`). True when there is no screen manager.
    bool TakesPlayerSwitch(const std::string& what);

    /// Shows or hides itself at once, by `_showOnStart`.
    void Start() override;

    /// Makes the screen visible with the kind's transition, then calls `onComplete` if given.
    virtual void ShowVisually(Callback onComplete) = 0;
    /// Makes the screen invisible with the kind's transition, then calls `onComplete` if given.
    virtual void HideVisually(Callback onComplete) = 0;
    virtual void ShowInstantVisually() = 0;
    virtual void HideInstantVisually() = 0;

    virtual void OnShowStart() {}
    virtual void OnShown() {}
    virtual void OnHideStart() {}
    virtual void OnHidden() {}

    bool _showOnStart = false;

private:
    /// Tells the screen manager, which lists the visible popups for the run summary.
    void ReportVisibility(bool visible);

    Callback _onHide;
    Engine::Ref<UIManager> _uiManager;
};

} // namespace UI::Base
