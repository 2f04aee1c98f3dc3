/*
 * Takes a screen through each change in a fixed order: start hook, visual change, end hook, report
 * to the screen manager and last the event. Show and Hide pack the steps after the visual change
 * into a completion for the subclass, so these wait for the transition to end; the instant forms
 * run them straight on.
 */
#include "ui/base/UIScreen.hpp"

#include "platform/assets/JsonFields.hpp"
#include "ui/UIManager.hpp"

namespace UI::Base {

void UIScreen::LoadFields(const Engine::JsonFields& fields) {
    fields.Read("_showOnStart", _showOnStart);
}

void UIScreen::Start() {
    if (_showOnStart) {
        ShowInstant();
    } else {
        HideInstant();
    }
}

void UIScreen::Show(Callback onComplete, Callback onHide) {
    OnShowStart();
    // Stored before the transition starts, because an instant kind runs the completion inside
    // ShowVisually, and that completion may already call Hide.
    _onHide = std::move(onHide);
    ShowVisually([this, onComplete = std::move(onComplete)] {
        if (onComplete) {
            onComplete();
        }
        OnShown();
        ReportVisibility(true);
        VisibilityChanged.Raise(true);
    });
}

void UIScreen::Hide(Callback onComplete) {
    OnHideStart();
    HideVisually([this, onComplete = std::move(onComplete)] {
        if (onComplete) {
            onComplete();
        }
        // Taken before it runs, so a Show from inside it keeps its own.
        Callback onHide = std::move(_onHide);
        // A moved-from std::function has an unspecified state, so it is emptied explicitly;
        // otherwise a later Hide could run the callback again.
        _onHide = {};
        if (onHide) {
            onHide();
        }
        OnHidden();
        ReportVisibility(false);
        VisibilityChanged.Raise(false);
    });
}

void UIScreen::ShowInstant() {
    OnShowStart();
    ShowInstantVisually();
    OnShown();
    ReportVisibility(true);
    VisibilityChanged.Raise(true);
}

void UIScreen::HideInstant() {
    OnHideStart();
    HideInstantVisually();
    OnHidden();
    ReportVisibility(false);
    VisibilityChanged.Raise(false);
}

void UIScreen::ReportVisibility(bool visible) {
    if (UIManager* manager = GetUIManager()) {
        manager->ScreenVisibilityChanged(*this, visible);
    }
}

bool UIScreen::TakesPlayerSwitch(const std::string& what) {
    UIManager* manager = GetUIManager();
    return !manager || manager->TakesPlayerSwitch(what);
}

UIManager* UIScreen::GetUIManager() {
    if (!_uiManager) {
        _uiManager = Engine::Ref<UIManager>(UIManager::Instance());
    }
    return _uiManager.Get();
}

} // namespace UI::Base
