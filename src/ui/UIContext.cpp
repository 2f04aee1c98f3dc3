/*
 * Turns the authored references of the interface root into container bindings. LoadFields fills
 * the references, two groups of them from nested objects, and InstallBindings later looks each one
 * up and hands the object it finds to the container. The methods share only those references, so
 * loading has to come first: one still empty at binding time is passed over silently.
 */
#include "ui/UIContext.hpp"

#include "platform/assets/ComponentRegistry.hpp"
#include "platform/assets/LoadContext.hpp"
#include "platform/di/DiContainer.hpp"
#include "ui/gameplay/Overlay.hpp"
#include "ui/menu/AchievementsScreen.hpp"
#include "ui/menu/MainMenu.hpp"
#include "ui/menu/PreparationScreen.hpp"
#include "ui/popups/AppAdsPopup.hpp"
#include "ui/popups/LoadingScreen.hpp"
#include "ui/popups/QuitPopup.hpp"
#include "ui/popups/SettingsPopup.hpp"

namespace UI {
namespace {

// T comes from the declared type of the reference, so the field's declaration decides the class a
// screen is bound under.
template <class T>
void BindIfSet(Engine::DiContainer& container, const Engine::Ref<T>& screen) {
    if (T* target = screen.Get()) {
        container.BindInstance<T>(*target);
    }
}

} // namespace

void UIContext::LoadFields(const Engine::JsonFields& fields) {
    fields.Read("_loadingScreen", _loadingScreen);
    fields.Read("_overlay", _overlay);
    // The group may be absent: its references then stay as they were, empty on a fresh component,
    // and binding skips them.
    if (fields.Has("_main")) {
        Engine::JsonFields main = fields.At("_main");
        main.ExpectObject();
        main.Read("MainMenu", _main.MainMenu);
        main.Read("PreparationScreen", _main.PreparationScreen);
        main.Read("AchievementsScreen", _main.AchievementsScreen);
    }
    if (fields.Has("_popups")) {
        Engine::JsonFields popups = fields.At("_popups");
        popups.ExpectObject();
        popups.Read("QuitPopup", _popups.QuitPopup);
        popups.Read("SettingsPopup", _popups.SettingsPopup);
        popups.Read("AppAdsPopup", _popups.AppAdsPopup);
    }
}

void UIContext::InstallBindings(Engine::DiContainer& container) {
    // The game flow takes the loading screen as its scene cover: one binding, under both.
    if (UI::Popups::LoadingScreen* loading = _loadingScreen.Get()) {
        container.BindInstance<UI::Popups::LoadingScreen, Core::ISceneCover>(*loading);
    }
    BindIfSet(container, _overlay);
    BindIfSet(container, _main.MainMenu);
    BindIfSet(container, _main.PreparationScreen);
    BindIfSet(container, _main.AchievementsScreen);
    BindIfSet(container, _popups.QuitPopup);
    BindIfSet(container, _popups.SettingsPopup);
    BindIfSet(container, _popups.AppAdsPopup);
}

REGISTER_COMPONENT(UIContext)

} // namespace UI
