/*
 * Fades a screen in and out by changing the alpha of its CanvasGroup a little each frame.
 * ShowVisually and HideVisually stop the fade under way and start a coroutine, whose handle they
 * keep in _appearanceCoroutine; at the end the coroutine applies the matching instant method and
 * then runs the completion. Visibility is not stored but read from the group and the object.
 */
#include "ui/base/AppearingScreen.hpp"

#include "platform/assets/JsonFields.hpp"
#include "platform/engine/GameObject.hpp"
#include "platform/engine/Time.hpp"
#include "platform/ui/CanvasGroup.hpp"

#include <algorithm>
#include <stdexcept>

namespace UI::Base {

void AppearingScreen::LoadFields(const Engine::JsonFields& fields) {
    UIScreen::LoadFields(fields);
    fields.Read("_appearanceSpeed", _appearanceSpeed);
}

void AppearingScreen::Awake() {
    UIScreen::Awake();
    // Called for its effect: it stores the group, and throws at start-up rather than at the first
    // show when there is none.
    Group();
}

Engine::CanvasGroup& AppearingScreen::Group() {
    if (!_canvasGroup) {
        _canvasGroup = Engine::Ref<Engine::CanvasGroup>(GetGameObject().GetComponent<Engine::CanvasGroup>());
        if (!_canvasGroup) {
            throw std::logic_error(std::string(TypeName()) + " on " + GetGameObject().Path() +
                                   " needs a CanvasGroup on the same object");
        }
    }
    return *_canvasGroup;
}

bool AppearingScreen::IsVisible() const {
    const Engine::CanvasGroup* group = _canvasGroup.Get();
    if (!group) {
        // This method is const and cannot fill the stored reference, so before Awake it looks the
        // group up each time.
        group = GetGameObject().GetComponent<Engine::CanvasGroup>();
    }
    // All conditions must hold, so a screen at alpha 0.5 counts as hidden in either fade:
    // interaction is switched on only at the end of a fade in and off at the start of a fade out.
    return group && GetGameObject().ActiveSelf() && group->Alpha() > 0.0f && group->Interactable() &&
           group->BlocksPointerInput();
}

void AppearingScreen::ShowInstantVisually() {
    Engine::CanvasGroup& group = Group();
    group.SetAlpha(1.0f);
    group.SetInteractable(true);
    group.SetBlocksPointerInput(true);
    GetGameObject().SetActive(true);
}

void AppearingScreen::HideInstantVisually() {
    Engine::CanvasGroup& group = Group();
    group.SetAlpha(0.0f);
    group.SetInteractable(false);
    group.SetBlocksPointerInput(false);
    GetGameObject().SetActive(false);
}

void AppearingScreen::StopFade() {
    if (_appearanceCoroutine) {
        StopCoroutine(_appearanceCoroutine);
        _appearanceCoroutine = {};
    }
}

void AppearingScreen::ShowVisually(Callback onComplete) {
    // A stopped fade does not run its completion.
    StopFade();
    HideInstantVisually();
    GetGameObject().SetActive(true);
    _appearanceCoroutine = StartCoroutine(FadeIn(_appearanceSpeed, std::move(onComplete)));
}

void AppearingScreen::HideVisually(Callback onComplete) {
    if (!IsVisible()) {
        return;
    }
    StopFade();
    // Only interaction goes off now; the group still blocks pointer input until the fade ends, so
    // touches do not pass through the fading screen.
    Group().SetInteractable(false);
    _appearanceCoroutine = StartCoroutine(FadeOut(_appearanceSpeed, std::move(onComplete)));
}

Engine::Coroutine AppearingScreen::FadeIn(float speed, Callback onComplete) {
    // The group is looked up again every frame; if it is destroyed, the fade ends without running
    // the completion.
    while (Engine::CanvasGroup* group = _canvasGroup.Get()) {
        if (group->Alpha() < 1.0f) {
            // The speed is alpha per unit of delta time: at speed 2 and a delta of 0.25, alpha
            // goes 0, 0.5, 1. The clamp stops a long frame from overshooting.
            group->SetAlpha(std::min(1.0f, group->Alpha() + speed * Engine::Time::DeltaTime()));
            co_await Engine::NextFrame{};
            continue;
        }
        // Cleared before the completion runs, so a new show or hide started there does not try to
        // stop this coroutine while it is still running.
        _appearanceCoroutine = {};
        ShowInstantVisually();
        if (onComplete) {
            onComplete();
        }
        co_return;
    }
}

Engine::Coroutine AppearingScreen::FadeOut(float speed, Callback onComplete) {
    while (Engine::CanvasGroup* group = _canvasGroup.Get()) {
        if (group->Alpha() > 0.0f) {
            group->SetAlpha(std::max(0.0f, group->Alpha() - speed * Engine::Time::DeltaTime()));
            co_await Engine::NextFrame{};
            continue;
        }
        _appearanceCoroutine = {};
        group->SetBlocksPointerInput(false);
        // The object is inactive before the completion runs, so whatever that shows next does not
        // overlap this screen.
        HideInstantVisually();
        if (onComplete) {
            onComplete();
        }
        co_return;
    }
}

} // namespace UI::Base
