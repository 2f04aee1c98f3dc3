/*
 * Covers scene changes and then hands over to the screen that belongs to the loaded scene. The
 * game flow calls CoverThen or CoverNow before a change, and the SceneLoaded event later leads to
 * SceneManagerOnSceneLoaded, which picks the next screen by build index. In between, Update turns
 * the icon and steps the dots. All screen changes go through the UIManager.
 */
#include "ui/popups/LoadingScreen.hpp"

#include "core/Watching.hpp"
#include "platform/assets/ComponentRegistry.hpp"
#include "platform/assets/LoadContext.hpp"
#include "platform/di/DiContainer.hpp"
#include "platform/engine/SceneManager.hpp"
#include "platform/engine/Time.hpp"
#include "platform/engine/Transform.hpp"
#include "platform/engine/World.hpp"
#include "platform/ui/Text.hpp"
#include "ui/UIManager.hpp"
#include "ui/gameplay/Overlay.hpp"
#include "ui/menu/MainMenu.hpp"
#include "ui/menu/PreparationScreen.hpp"

namespace UI::Popups {

void LoadingScreen::LoadFields(const Engine::JsonFields& fields) {
    AppearingScreen::LoadFields(fields);
    fields.Read("_rotationSpeed", _rotationSpeed);
    fields.Read("_dotSwitchTime", _dotSwitchTime);
    fields.Read("_loadingIcon", _loadingIcon);
    fields.Read("_loadingText", _loadingText);
    fields.Read("_loadingTextLocalization", _loadingTextLocalization);
}

void LoadingScreen::Inject(const Engine::DiContainer& container) {
    // Each of the three screens may be unbound, so the Refs are tested again before a screen is
    // shown.
    _menu = Engine::Ref<Menu::MainMenu>(container.TryResolve<Menu::MainMenu>());
    _overlay = Engine::Ref<Gameplay::Overlay>(container.TryResolve<Gameplay::Overlay>());
    _preparation = Engine::Ref<Menu::PreparationScreen>(container.TryResolve<Menu::PreparationScreen>());
}

void LoadingScreen::CoverThen(std::function<void()> then) {
    UIManager* manager = UIManager::Instance();
    if (!manager) {
        // With no manager nothing can be covered, but the caller's next step still has to run, or
        // the scene change would stop here.
        then();
        return;
    }
    manager->ShowScreenInstant(*this, false, std::move(then));
}

void LoadingScreen::CoverNow() {
    if (UIManager* manager = UIManager::Instance()) {
        manager->ShowScreenInstant(*this);
    }
}

void LoadingScreen::Awake() {
    AppearingScreen::Awake();
    // The listener captures this; OnDestroy needs the handle to take it off the scene manager's
    // event.
    _sceneLoadedHandle =
        Engine::Scenes().SceneLoaded.Add([this](int buildIndex) { SceneManagerOnSceneLoaded(buildIndex); });
    _dotTimer = _dotSwitchTime;
    ShowLoadingText();
}

void LoadingScreen::OnDestroy() {
    Engine::Scenes().SceneLoaded.Remove(_sceneLoadedHandle);
    AppearingScreen::OnDestroy();
}

void LoadingScreen::Update() {
    float deltaTime = Engine::Time::DeltaTime();
    if (Engine::Transform* icon = _loadingIcon.Get()) {
        // About the forward axis; clockwise for a positive speed.
        icon->Rotate({0.0f, 0.0f, _rotationSpeed * -10.0f * deltaTime});
    }
    _dotTimer -= deltaTime;
    if (_dotTimer <= 0.0f) {
        // Set back to the full time, not increased by it, so a long frame adds one dot at most and
        // its overshoot is dropped.
        _dotTimer = _dotSwitchTime;
        // Runs 0, 1, 2, 3 and back to 0.
        _dotCount = (_dotCount + 1) % 4;
        ShowLoadingText();
    }
}

void LoadingScreen::ShowLoadingText() {
    if (Engine::Text* text = _loadingText.Get()) {
        // The word is fetched anew at each dot change, and _dotCount stays within 0..3, so the
        // cast to size_t can't wrap.
        text->SetText(_loadingTextLocalization.Text() + std::string(static_cast<size_t>(_dotCount), '.'));
    }
}

void LoadingScreen::SceneManagerOnSceneLoaded(int buildIndex) {
    UIManager* manager = GetUIManager();
    if (!manager) {
        return;
    }
    if (buildIndex == 1) {
        // The end of a watched replay: back to its level and bus, where Watch was pressed.
        Engine::World* world = Engine::World::TryCurrent();
        Menu::PreparationScreen* preparation = _preparation.Get();
        // End stands before the preparation test on purpose of order: it runs whenever there is a
        // world, even if the preparation screen is missing. In that case, or when End returns
        // false, the main menu is shown instead.
        if (world && Core::Watching::End(*world) && preparation) {
            preparation->ShowWatchedAgain();
            manager->ShowScreenInstant(*preparation, true);
        } else if (Menu::MainMenu* menu = _menu.Get()) {
            manager->ShowScreenInstant(*menu, true);
        }
    } else if (buildIndex > 1) {
        if (Gameplay::Overlay* overlay = _overlay.Get()) {
            manager->ShowScreenInstant(*overlay);
        }
    }
}

REGISTER_COMPONENT(LoadingScreen)

} // namespace UI::Popups
