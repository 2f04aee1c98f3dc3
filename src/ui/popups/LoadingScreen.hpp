#pragma once

#include "core/ISceneCover.hpp"
#include "platform/assets/LocalizedString.hpp"
#include "platform/engine/Object.hpp"
#include "ui/base/AppearingScreen.hpp"

namespace Engine {
class Text;
class Transform;
} // namespace Engine
namespace UI::Menu {
class MainMenu;
class PreparationScreen;
} // namespace UI::Menu
namespace UI::Gameplay {
class Overlay;
} // namespace UI::Gameplay

namespace UI::Popups {

/// The screen over every scene change: a turning icon and the loading word with zero to three
/// dots, both in scaled frame time (they stand still while the game is paused). Once a scene
/// has loaded it hands over by itself: after the menu scene (1) to the main menu, shown at once
/// while this screen fades out over it (after a watched replay, to the preparation screen with
/// the level and bus it showed, and the watching ends there); after a level scene (above 1) to the HUD, both
/// at once; after the start-up scene (0) to nothing.
///
/// Authored fields: those of AppearingScreen, "_rotationSpeed" (default 1: the icon turns
/// 10 degrees a second clockwise), "_dotSwitchTime" (seconds between dot changes, default 1),
/// "_loadingIcon" (path of the icon's object), "_loadingText" (path of a Text),
/// "_loadingTextLocalization" (the key of the loading word).
class LoadingScreen final : public Base::AppearingScreen, public Core::ISceneCover {
    BUSBAY_COMPONENT(LoadingScreen)
public:
    void LoadFields(const Engine::JsonFields& fields) override;
    /// Takes the main menu, the preparation screen and the HUD, when they are bound.
    void Inject(const Engine::DiContainer& container) override;

    /// The scene cover of the game flow, shown through the screen manager.
    bool IsCovering() const override { return IsVisible(); }
    void CoverThen(std::function<void()> then) override;
    void CoverNow() override;
    Engine::Object& CoverObject() override { return *this; }

    /// Dots shown after the word, 0..3.
    int DotCount() const { return _dotCount; }

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    void SceneManagerOnSceneLoaded(int buildIndex);
    void ShowLoadingText();

    float _rotationSpeed = 1.0f;
    float _dotSwitchTime = 1.0f;
    Engine::Ref<Engine::Transform> _loadingIcon;
    Engine::Ref<Engine::Text> _loadingText;
    Engine::LocalizedString _loadingTextLocalization;
    Engine::Ref<UI::Menu::MainMenu> _menu;
    Engine::Ref<UI::Menu::PreparationScreen> _preparation;
    Engine::Ref<UI::Gameplay::Overlay> _overlay;
    int _dotCount = 0;
    float _dotTimer = 0.0f;
    int _sceneLoadedHandle = -1;
};

} // namespace UI::Popups
