/*
 * Shows and hides a screen by setting one animator parameter and waiting for the animator to
 * report the end. The animated methods store their completion in _onComplete and return; the end
 * event later reaches EndAnimation, which runs it and updates the flags. The instant methods play
 * the final state directly and set the visible flag themselves. One completion is kept at a time,
 * so a new transition replaces the one before.
 */
#include "ui/base/AnimatedScreen.hpp"

#include "platform/anim/Animator.hpp"
#include "platform/assets/JsonFields.hpp"
#include "platform/engine/GameObject.hpp"

#include <stdexcept>

namespace UI::Base {

int32_t AnimatedScreen::AnimatorBoolId() {
    static const int32_t id = Engine::Animator::StringToHash(ANIMATOR_BOOL_NAME);
    return id;
}

void AnimatedScreen::LoadFields(const Engine::JsonFields& fields) {
    UIScreen::LoadFields(fields);
    fields.Read("_openStateAnimationName", _openStateAnimationName);
    fields.Read("_closedStateAnimationName", _closedStateAnimationName);
}

// Looked up on first use and kept, so the other methods also work when called before Awake.
Engine::Animator& AnimatedScreen::TheAnimator() {
    if (!_animator) {
        _animator = Engine::Ref<Engine::Animator>(GetGameObject().GetComponent<Engine::Animator>());
        if (!_animator) {
            throw std::logic_error(std::string(TypeName()) + " on " + GetGameObject().Path() +
                                   " needs an Animator on the same object");
        }
    }
    return *_animator;
}

void AnimatedScreen::Awake() {
    UIScreen::Awake();
    // The handler captures this, so the subscription must not outlive the screen; OnDestroy
    // removes it by the handle.
    _endHandle = TheAnimator().Ended.Add([this](const Engine::AnimatorEnd& end) {
        if (end.Event == "AE_OnShown") {
            AE_OnShown();
        } else if (end.Event == "AE_OnHidden") {
            AE_OnHidden();
        }
    });
}

void AnimatedScreen::OnDestroy() {
    // Reads the stored reference instead of calling TheAnimator, which would throw if the animator
    // is already gone. A handle of -1 means Awake never subscribed.
    if (Engine::Animator* animator = _animator.Get(); animator && _endHandle >= 0) {
        animator->Ended.Remove(_endHandle);
    }
    UIScreen::OnDestroy();
}

void AnimatedScreen::ShowInstantVisually() {
    GetGameObject().SetActive(true);
    Engine::Animator& animator = TheAnimator();
    animator.SetBool(AnimatorBoolId(), true);
    animator.Play(_openStateAnimationName);
    _isVisible = true;
}

void AnimatedScreen::HideInstantVisually() {
    Engine::Animator& animator = TheAnimator();
    animator.SetBool(AnimatorBoolId(), false);
    animator.Play(_closedStateAnimationName);
    _isVisible = false;
    GetGameObject().SetActive(false);
}

void AnimatedScreen::ShowVisually(Callback onComplete) {
    // Resets to the closed state first, so the opening animation starts from the beginning even on
    // a visible screen. The visible flag stays false until AE_OnShown.
    HideInstantVisually();
    _isAnimating = true;
    _onComplete = std::move(onComplete);
    GetGameObject().SetActive(true);
    TheAnimator().SetBool(AnimatorBoolId(), true);
}

void AnimatedScreen::HideVisually(Callback onComplete) {
    if (!_isVisible && !_isAnimating) {
        return;
    }
    // Replaces the completion of a show still under way.
    _onComplete = [this, onComplete = std::move(onComplete)] {
        GetGameObject().SetActive(false);
        if (onComplete) {
            onComplete();
        }
    };
    TheAnimator().SetBool(AnimatorBoolId(), false);
    _isAnimating = true;
}

void AnimatedScreen::AE_OnShown() {
    EndAnimation(true);
}

void AnimatedScreen::AE_OnHidden() {
    EndAnimation(false);
}

// The completion is moved out and the member cleared before the call, so a second end event finds
// nothing to run and a completion stored during the call is not wiped.
void AnimatedScreen::EndAnimation(bool visible) {
    // The completion still sees the old visible flag.
    Callback onComplete = std::move(_onComplete);
    _onComplete = {};
    if (onComplete) {
        onComplete();
    }
    _isVisible = visible;
    _isAnimating = false;
}

} // namespace UI::Base
