#pragma once

#include "platform/engine/Coroutine.hpp"
#include "ui/base/UIScreen.hpp"

namespace Engine {
class CanvasGroup;
} // namespace Engine

namespace UI::Base {

/// A screen faded in and out through the canvas group on its own object, at `_appearanceSpeed`
/// alpha per second of scaled frame time (so a fade stands still while the time scale is 0).
/// It counts as visible only while fully shown: active, alpha above 0, interactable and
/// blocking pointer input. While fading in it lets pointers through and takes no input; while
/// fading out it still blocks pointers. Deactivating the object ends a fade without its
/// completion.
///
/// Authored fields: those of UIScreen, and "_appearanceSpeed" (default 2: half a second a fade).
class AppearingScreen : public UIScreen {
public:
    void LoadFields(const Engine::JsonFields& fields) override;
    bool IsVisible() const override;

protected:
    /// Takes the canvas group; throws std::logic_error when the object has none.
    void Awake() override;

    void ShowVisually(Callback onComplete) override;
    void HideVisually(Callback onComplete) override;
    void ShowInstantVisually() override;
    void HideInstantVisually() override;

    float _appearanceSpeed = 2.0f;

private:
    Engine::CanvasGroup& Group();
    void StopFade();
    Engine::Coroutine FadeIn(float speed, Callback onComplete);
    Engine::Coroutine FadeOut(float speed, Callback onComplete);

    Engine::Ref<Engine::CanvasGroup> _canvasGroup;
    Engine::CoroutineHandle _appearanceCoroutine;
};

} // namespace UI::Base
