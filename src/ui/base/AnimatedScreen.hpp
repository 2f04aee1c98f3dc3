#pragma once

#include "platform/engine/Object.hpp"
#include "ui/base/UIScreen.hpp"

#include <cstdint>
#include <string>

namespace Engine {
class Animator;
} // namespace Engine

namespace UI::Base {

/// A screen driven by the animator on its own object through the bool parameter "Visible";
/// its opening and closing animations report their end, through the end events "AE_OnShown"
/// and "AE_OnHidden" of their states, and only then does the visible flag change.
///
/// Authored fields: those of UIScreen, "_openStateAnimationName" (default "Shown", the state of
/// the fully shown screen) and "_closedStateAnimationName" (default "Hidden").
class AnimatedScreen : public UIScreen {
public:
    static constexpr const char* ANIMATOR_BOOL_NAME = "Visible";

    void LoadFields(const Engine::JsonFields& fields) override;
    bool IsVisible() const override { return _isVisible; }

    /// The end of the opening animation.
    void AE_OnShown();
    /// The end of the closing animation.
    void AE_OnHidden();

protected:
    /// Takes the animator and listens for its end events; throws std::logic_error when the
    /// object has none.
    void Awake() override;
    void OnDestroy() override;

    void ShowVisually(Callback onComplete) override;
    void HideVisually(Callback onComplete) override;
    void ShowInstantVisually() override;
    void HideInstantVisually() override;

private:
    /// The animator's id of "Visible", computed once per run.
    static int32_t AnimatorBoolId();
    Engine::Animator& TheAnimator();
    void EndAnimation(bool visible);

    std::string _openStateAnimationName = "Shown";
    std::string _closedStateAnimationName = "Hidden";
    bool _isAnimating = false;
    Callback _onComplete;
    Engine::Ref<Engine::Animator> _animator;
    int _endHandle = -1;
    bool _isVisible = false;
};

} // namespace UI::Base
