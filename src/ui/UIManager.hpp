#pragma once

#include "core/SingletonBehaviour.hpp"
#include "platform/engine/Task.hpp"
#include "ui/base/UIScreen.hpp"

#include <string>
#include <vector>

namespace UI {

class UIContext;

/// Keeps the one active full screen and switches between full screens, one switch at a time:
/// a switch asked for while another is under way is refused with the error line "Can't show
/// screen for now", and nothing is hidden, shown or called back. Popups are shown over the
/// active screen with their own `Show` and do not touch the manager. A singleton on the root of
/// the persistent interface; it survives scene loads, and its first active screen is the
/// context's loading screen.
///
/// Authored field: "_context", the path of the interface root's UIContext.
class UIManager final : public Core::SingletonBehaviour<UIManager> {
    BUSBAY_COMPONENT(UIManager)
public:
    using Callback = Base::Callback;

    void LoadFields(const Engine::JsonFields& fields) override;

    /// Hides the active screen with its transition, then shows `screen` with its own:
    /// `lastScreenHidden` runs once the old one is hidden, `newScreenShown` once the new one is
    /// shown, and the manager is free again after it.
    void ShowScreen(Base::UIScreen& screen, Callback lastScreenHidden = {}, Callback newScreenShown = {});
    /// One transition: with `newScreenInstant` false the new screen shows with its transition
    /// over the old one, which then vanishes at once; with it true the new screen is shown at
    /// once and the old one hides with its transition over it.
    void ShowScreenInstant(Base::UIScreen& screen, bool newScreenInstant, Callback lastScreenHidden = {},
                           Callback newScreenShown = {});
    /// No transition at all: the active screen hidden and `screen` shown, both at once. Works only
    /// while no switch is under way, and does not itself count as one.
    void ShowScreenInstant(Base::UIScreen& screen);
    /// Completes once no switch is under way, testing every 100 ms of real time.
    Engine::Task<> WaitUntilCanBeShown();
    /// Shows the cross-promotion popup over the active screen; nothing while there is no active
    /// screen, no popup, or it is already up.
    void ShowAdsPopup();

    /// False while a switch is under way.
    bool CanBeShown() const { return _canBeShown; }
    /// Whether a switch the player asks for (`what`: a button's or Escape's "back to the main
    /// menu") can start now. While another is under way (a fade, a level loading) the request is
    /// simply dropped: false, with one info line for the whole switch however often the player
    /// asks, instead of the refusal's error.
    bool TakesPlayerSwitch(const std::string& what);
    /// The active full screen, or null.
    Base::UIScreen* ActiveScreen() const { return _activeScreen.Get(); }
    UIContext* Context() const { return _context.Get(); }
    /// The context of the registered manager, or null.
    static UIContext* CurrentContext();

    /// Called by every screen as it becomes visible or hidden. The visible screens other than
    /// the active one are the popups, listed for the run summary in the order they were shown.
    void ScreenVisibilityChanged(Base::UIScreen& screen, bool visible);

protected:
    void Awake() override;
    /// Tells the interface which screen is active and which popups are visible, for the run
    /// summary.
    void LateUpdate() override;

private:
    static Engine::Task<> WaitUntilFree(Engine::Ref<UIManager> manager);
    bool RefuseWhileSwitching() const;

    Engine::Ref<UIContext> _context;
    Engine::Ref<Base::UIScreen> _activeScreen;
    bool _canBeShown = true;
    /// A player's request was dropped during the switch under way (said once).
    bool _droppedPlayerSwitch = false;
    const Base::UIScreen* _reportedScreen = nullptr;
    std::vector<Engine::Ref<Base::UIScreen>> _shownScreens;
    std::vector<std::string> _popups;
    std::vector<std::string> _reportedPopups;
};

} // namespace UI
