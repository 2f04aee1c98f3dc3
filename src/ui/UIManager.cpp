/*
 * Runs the switches between full screens and reports what is on display. The two switch methods
 * with callbacks clear _canBeShown at the start and set it again after their callbacks have run;
 * the one without only tests it. Their continuations hold references to the manager and look it up
 * again, because they may run frames later. Separately, screens announce their visibility, and
 * LateUpdate compares that list with the active screen and passes changes to the UI system.
 */
#include "ui/UIManager.hpp"

#include "platform/engine/World.hpp"
#include "platform/ui/UiSystem.hpp"

#include "platform/assets/ComponentRegistry.hpp"
#include "platform/assets/LoadContext.hpp"
#include "platform/engine/Log.hpp"
#include "ui/UIContext.hpp"
#include "ui/popups/AppAdsPopup.hpp"
#include "ui/popups/LoadingScreen.hpp"

namespace UI {

void UIManager::LoadFields(const Engine::JsonFields& fields) {
    fields.Read("_context", _context);
}

// The loading screen counts as active without being shown here, so the first ShowScreen hides it.
// Without a context that switch has nothing to hide.
void UIManager::Awake() {
    SingletonBehaviour::Awake();
    Engine::DontDestroyOnLoad(GetGameObject());
    UIContext* context = _context.Get();
    _activeScreen = Engine::Ref<Base::UIScreen>(context ? context->LoadingScreen() : nullptr);
}

UIContext* UIManager::CurrentContext() {
    UIManager* manager = Instance();
    return manager ? manager->Context() : nullptr;
}

bool UIManager::RefuseWhileSwitching() const {
    if (!_canBeShown) {
        Engine::Log::Error("Can't show screen for now");
        return true;
    }
    return false;
}

// The flag set here is cleared in LateUpdate once the manager is free, so three presses during one
// fade return false three times but log one line.
bool UIManager::TakesPlayerSwitch(const std::string& what) {
    if (_canBeShown) {
        return true;
    }
    if (!_droppedPlayerSwitch) {
        _droppedPlayerSwitch = true;
        Engine::Log::Info("Ignored " + what + ": the screen is still changing");
    }
    return false;
}

void UIManager::ShowScreen(Base::UIScreen& screen, Callback lastScreenHidden, Callback newScreenShown) {
    if (RefuseWhileSwitching()) {
        return;
    }
    _canBeShown = false;
    Engine::Ref<UIManager> self(this);
    Engine::Ref<Base::UIScreen> next(&screen);
    auto hidden = [self, next, lastScreenHidden = std::move(lastScreenHidden),
                   newScreenShown = std::move(newScreenShown)] {
        UIManager* manager = self.Get();
        Base::UIScreen* screen = next.Get();
        if (!manager || !screen) {
            return;
        }
        // Set before the callback, so lastScreenHidden already finds the new screen in
        // ActiveScreen().
        manager->_activeScreen = next;
        if (lastScreenHidden) {
            lastScreenHidden();
        }
        screen->Show(
            [self, newScreenShown] {
                if (newScreenShown) {
                    newScreenShown();
                }
                // Freed only after newScreenShown, so a switch started inside that callback is
                // refused.
                if (UIManager* manager = self.Get()) {
                    manager->_canBeShown = true;
                }
            },
            {});
    };
    if (Base::UIScreen* old = _activeScreen.Get()) {
        old->Hide(std::move(hidden));
    } else {
        hidden();
    }
}

void UIManager::ShowScreenInstant(Base::UIScreen& screen, bool newScreenInstant, Callback lastScreenHidden,
                                  Callback newScreenShown) {
    if (RefuseWhileSwitching()) {
        return;
    }
    _canBeShown = false;
    Engine::Ref<UIManager> self(this);
    Engine::Ref<Base::UIScreen> next(&screen);
    // The old screen stays up during this transition, and both callbacks run at its end.
    // _activeScreen changes after them, so unlike in ShowScreen they still find the old screen
    // there.
    if (!newScreenInstant) {
        screen.Show(
            [self, next, lastScreenHidden = std::move(lastScreenHidden),
             newScreenShown = std::move(newScreenShown)] {
                UIManager* manager = self.Get();
                if (!manager) {
                    return;
                }
                // The screen just shown is not hidden again when it was the active one already.
                if (Base::UIScreen* old = manager->_activeScreen.Get(); old && old != next.Get()) {
                    old->HideInstant();
                }
                if (lastScreenHidden) {
                    lastScreenHidden();
                }
                if (newScreenShown) {
                    newScreenShown();
                }
                manager->_activeScreen = next;
                manager->_canBeShown = true;
            },
            {});
        return;
    }
    // Here newScreenShown runs before the old screen starts to hide, and lastScreenHidden after it
    // has hidden. With no other screen to hide, the manager is free again before this method
    // returns.
    screen.ShowInstant();
    if (newScreenShown) {
        newScreenShown();
    }
    auto hidden = [self, lastScreenHidden = std::move(lastScreenHidden)] {
        if (lastScreenHidden) {
            lastScreenHidden();
        }
        if (UIManager* manager = self.Get()) {
            manager->_canBeShown = true;
        }
    };
    Base::UIScreen* old = _activeScreen.Get();
    if (old && old != &screen) {
        old->Hide(std::move(hidden));
    } else {
        hidden();
    }
    _activeScreen = next;
}

void UIManager::ShowScreenInstant(Base::UIScreen& screen) {
    if (RefuseWhileSwitching()) {
        return;
    }
    // Hiding comes first, so a call with the screen that is already active ends with it shown.
    if (Base::UIScreen* old = _activeScreen.Get()) {
        old->HideInstant();
    }
    screen.ShowInstant();
    _activeScreen = Engine::Ref<Base::UIScreen>(&screen);
}

Engine::Task<> UIManager::WaitUntilCanBeShown() {
    return WaitUntilFree(Engine::Ref<UIManager>(this));
}

// Static and holding its own reference, so the coroutine can outlive the manager, whose
// destruction ends the wait. A switch ending after 250 ms is noticed at about 300 ms.
Engine::Task<> UIManager::WaitUntilFree(Engine::Ref<UIManager> manager) {
    // A manager that is gone has no switch under way.
    while (manager && !manager->_canBeShown) {
        co_await Engine::Delay(100);
    }
}

void UIManager::ShowAdsPopup() {
    UIContext* context = _context.Get();
    Popups::AppAdsPopup* popup = context ? context->Popups().AppAdsPopup.Get() : nullptr;
    if (!popup || !_activeScreen || popup->IsVisible()) {
        return;
    }
    popup->Show();
}

// Removing before adding keeps a screen in the list at most once and moves one shown again to the
// end: A, B becomes B, A when A is shown again. References to destroyed screens go too.
void UIManager::ScreenVisibilityChanged(Base::UIScreen& screen, bool visible) {
    std::erase_if(_shownScreens, [&screen](const Engine::Ref<Base::UIScreen>& shown) {
        return !shown || shown.Get() == &screen;
    });
    if (visible) {
        _shownScreens.emplace_back(&screen);
    }
}

void UIManager::LateUpdate() {
    if (_canBeShown) {
        _droppedPlayerSwitch = false;
    }
    const Base::UIScreen* active = _activeScreen.Get();
    // A popup counts while it is fully shown and its object is on screen (not under a hidden
    // parent).
    _popups.clear();
    // With no active screen nothing is excluded, so a visible full screen is listed as well.
    for (const Engine::Ref<Base::UIScreen>& shown : _shownScreens) {
        const Base::UIScreen* screen = shown.Get();
        if (screen && screen != active && screen->IsVisible() &&
            screen->GetGameObject().ActiveInHierarchy()) {
            _popups.emplace_back(screen->TypeName());
        }
    }
    // _reportedScreen is only compared, not dereferenced, so it may outlast its screen. A changed
    // order of popups also counts as a change.
    if (active == _reportedScreen && _popups == _reportedPopups) {
        return;
    }
    _reportedScreen = active;
    _reportedPopups = _popups;
    if (Engine::UiSystem* ui = Engine::UiSystem::Of(Engine::World::Current())) {
        ui->SetActiveScreen(active ? active->TypeName() : "");
        ui->SetVisiblePopups(_reportedPopups);
    }
}

REGISTER_COMPONENT(UIManager)

} // namespace UI
