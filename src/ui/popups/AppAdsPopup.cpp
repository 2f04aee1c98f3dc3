/*
 * Runs a popup that advertises one app per showing and holds back its close button until a
 * countdown ends. OnShowStart picks the next app and starts loading its icon, OnShown starts the
 * countdown, and OnHidden gives the icon back. The icon load runs beside the showing and may
 * finish late, so both share a counter that tells the load whether its showing is still the
 * current one.
 */
#include "ui/popups/AppAdsPopup.hpp"

#include "ads/AdsSettings.hpp"
#include "core/EventManager.hpp"
#include "platform/assets/ComponentRegistry.hpp"
#include "platform/assets/LoadContext.hpp"
#include "platform/di/DiContainer.hpp"
#include "platform/engine/Application.hpp"
#include "platform/engine/GameObject.hpp"
#include "platform/engine/Log.hpp"
#include "platform/render/AddressablePictures.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/Text.hpp"

namespace UI::Popups {

void AppAdsPopup::LoadFields(const Engine::JsonFields& fields) {
    InstantScreen::LoadFields(fields);
    fields.Require("_closeBtn", _closeBtn);
    fields.Require("_timeText", _timeText);
    fields.Require("_appIcon", _appIcon);
    fields.Require("_appNameText", _appNameText);
    fields.Require("_downloadBtn", _downloadBtn);
}

void AppAdsPopup::Inject(const Engine::DiContainer& container) {
    _adsSettings = &container.Resolve<const Settings::AdsSettings>();
    // May be null; LoadIcon then logs an error and the icon stays off, while the rest of the popup
    // works.
    _pictures = container.TryResolve<Engine::AddressablePictures>();
}

void AppAdsPopup::Awake() {
    InstantScreen::Awake();
    _buttons.Add(_closeBtn, [this] { Hide(); });
    _buttons.Add(_downloadBtn, [this] { Engine::Application::OpenURL(_linkToOpen); });
}

void AppAdsPopup::OnDestroy() {
    _buttons.RemoveAll();
    InstantScreen::OnDestroy();
}

bool AppAdsPopup::OnBack() {
    Engine::Button* close = _closeBtn.Get();
    if (close && close->GetGameObject().ActiveInHierarchy()) {
        Hide();
    }
    // Taken either way: the popup is on top until its close button has come.
    return true;
}

void AppAdsPopup::OnShowStart() {
    if (Engine::Button* close = _closeBtn.Get()) {
        close->GetGameObject().SetActive(false);
    }
    if (Engine::Text* time = _timeText.Get()) {
        time->GetGameObject().SetActive(false);
    }
    const auto& apps = _adsSettings->AppsToAd();
    if (apps.empty()) {
        // Nothing to advertise: the popup shows its close button alone.
        _seconds = 0;
        // Zero falls to -1 at the first step of CountdownToClose, so the close button comes
        // without a wait.
        return;
    }
    // With three apps the index goes -1, 0, 1, 2, then (2 + 1) % 3 = 0. The empty check above
    // keeps the modulo from dividing by zero.
    _currentGameIndex = static_cast<int32_t>(static_cast<size_t>(_currentGameIndex + 1) % apps.size());
    const Settings::AppAdsData& app = apps[static_cast<size_t>(_currentGameIndex)];
    if (Engine::Text* name = _appNameText.Get()) {
        name->SetText(app.Name);
    }
    _linkToOpen = app.StoreLink;
    // One more than the wait, because CountdownToClose subtracts before it shows a number: a
    // setting of 5 starts at 6, shows 5 to 1, and ends on 0 after five waits.
    _seconds = _adsSettings->SecondsUntilCloseAppAdVisible() + 1;
    if (Engine::Image* icon = _appIcon.Get()) {
        icon->SetEnabled(false);
    }
    // Must come before LoadIcon, which copies the count as its own; a load left from an earlier
    // showing then no longer matches.
    ++*_showing;
    (void)LoadIcon(Engine::Ref<AppAdsPopup>(this), _showing, _pictures, app.Icon);
}

// Static, with everything it needs passed by value, because the popup may be destroyed while the
// load is suspended. The shared counter and the string live on with the coroutine.
Engine::Task<> AppAdsPopup::LoadIcon(Engine::Ref<AppAdsPopup> popup, std::shared_ptr<int> showing,
                                     Engine::AddressablePictures* pictures, std::string reference) {
    const int mine = *showing;
    const Engine::RenderTexture* picture = nullptr;
    try {
        if (!pictures) {
            throw std::runtime_error("pictures can't be loaded here");
        }
        picture = co_await pictures->LoadPictureAsync(reference);
    } catch (const std::exception& e) {
        Engine::Log::Error(std::string("Could not load app icon: ") + e.what());
        co_return;
    }
    AppAdsPopup* self = popup.Get();
    // IsVisible alone is not enough, since the popup may have been hidden and shown again
    // meanwhile: a load begun at count 1 finds 3 after one hide and one new showing.
    if (!self || *showing != mine || !self->IsVisible()) {
        // Its showing is over: the picture goes back at once.
        try {
            pictures->Release(reference);
        } catch (const std::exception&) {
        }
        co_return;
    }
    // Set only once the picture is accepted, so OnHidden releases exactly what this showing took,
    // and nothing after a failed load.
    self->_loadedIcon = reference;
    if (Engine::Image* icon = self->_appIcon.Get()) {
        icon->SetPictureTexture(picture);
        icon->SetEnabled(true);
    }
}

void AppAdsPopup::OnShown() {
    _timerCor = StartCoroutine(CountdownToClose());
    Core::EventManager::Ads::OnAdVisibilityChanged(true);
}

void AppAdsPopup::OnHidden() {
    ++*_showing;
    if (!_loadedIcon.empty()) {
        if (Engine::Image* icon = _appIcon.Get()) {
            // Taken off the image before the release, so the image does not keep pointing at a
            // picture that was given back.
            icon->SetPictureTexture(nullptr);
            icon->SetEnabled(false);
        }
        try {
            if (_pictures) {
                _pictures->Release(_loadedIcon);
            }
        } catch (const std::exception&) {
            // A release that fails changes nothing for the player.
        }
        // Otherwise the next hide would release the same icon again if no new one had loaded by
        // then.
        _loadedIcon.clear();
    }
    Core::EventManager::Ads::OnAdVisibilityChanged(false);
}

Engine::Coroutine AppAdsPopup::CountdownToClose() {
    if (Engine::Text* time = _timeText.Get()) {
        time->GetGameObject().SetActive(true);
    }
    while (true) {
        _seconds = _seconds - 1;
        if (_seconds <= 0) {
            if (Engine::Text* time = _timeText.Get()) {
                time->GetGameObject().SetActive(false);
            }
            if (Engine::Button* close = _closeBtn.Get()) {
                close->GetGameObject().SetActive(true);
            }
            co_return;
        }
        if (Engine::Text* time = _timeText.Get()) {
            time->SetText(std::to_string(_seconds));
        }
        co_await Engine::WaitForSecondsRealtime{1.0f};
    }
}

REGISTER_COMPONENT(AppAdsPopup)

} // namespace UI::Popups
