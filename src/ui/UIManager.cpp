#include "ui/UIManager.hpp"

#include "platform/engine/World.hpp"
#include "platform/ui/UiSystem.hpp"

#include "platform/assets/ComponentRegistry.hpp"
#include "platform/assets/LoadContext.hpp"
#include "platform/engine/Log.hpp"
#include "ui/UIContext.hpp"
#include "ui/popups/LoadingScreen.hpp"

namespace UI {

void UIManager::LoadFields(const Engine::JsonFields& fields) {
    fields.Read("_context", _context);
}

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
        manager->_activeScreen = next;
        if (lastScreenHidden) {
            lastScreenHidden();
        }
        screen->Show(
            [self, newScreenShown] {
                if (newScreenShown) {
                    newScreenShown();
                }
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
    if (Base::UIScreen* old = _activeScreen.Get()) {
        old->HideInstant();
    }
    screen.ShowInstant();
    _activeScreen = Engine::Ref<Base::UIScreen>(&screen);
}

Engine::Task<> UIManager::WaitUntilCanBeShown() {
    return WaitUntilFree(Engine::Ref<UIManager>(this));
}

Engine::Task<> UIManager::WaitUntilFree(Engine::Ref<UIManager> manager) {
    // A manager that is gone has no switch under way.
    while (manager && !manager->_canBeShown) {
        co_await Engine::Delay(100);
    }
}

void UIManager::ShowAdsPopup() {
    // The cross-promotion popup is bound through the context once it exists; until then there
    // is nothing to show.
}

void UIManager::LateUpdate() {
    Engine::UiSystem* ui = Engine::UiSystem::Of(Engine::World::Current());
    const Base::UIScreen* active = _activeScreen.Get();
    if (active != _reportedScreen) {
        _reportedScreen = active;
        if (ui) {
            ui->SetActiveScreen(active ? active->TypeName() : "");
        }
    }
    ReportPopups(ui);
}

void UIManager::ReportPopups(Engine::UiSystem* ui) {
    if (!ui) {
        return;
    }
    if (!_screensFound) {
        // The screens of the interface root live for the run: found once.
        _screensFound = true;
        if (UIContext* context = _context.Get()) {
            for (Base::UIScreen* screen : context->GetGameObject().GetComponentsInChildren<Base::UIScreen>(true)) {
                _screens.emplace_back(screen);
            }
        }
    }
    // Every visible screen over the active one is a popup, in drawing order (bottom to top).
    _popupsNow.clear();
    for (const Engine::Ref<Base::UIScreen>& ref : _screens) {
        const Base::UIScreen* screen = ref.Get();
        if (screen && screen != _activeScreen.Get() && screen->IsVisible() &&
            screen->GetGameObject().ActiveInHierarchy()) {
            _popupsNow.push_back(screen);
        }
    }
    if (_popupsNow == _reportedPopups) {
        return;
    }
    _reportedPopups = _popupsNow;
    std::vector<std::string> names;
    names.reserve(_popupsNow.size());
    for (const Base::UIScreen* screen : _popupsNow) {
        names.emplace_back(screen->TypeName());
    }
    ui->SetVisiblePopups(std::move(names));
}

REGISTER_COMPONENT(UIManager)

} // namespace UI
