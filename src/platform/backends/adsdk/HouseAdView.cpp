/*
 * Keeps the ads on screen in step with the SDK by polling it. Awake hooks the two buttons, and
 * from then on each frame runs Sync, which switches objects and rewrites texts only where they
 * differ from what is already shown. Clicks and keys travel the other way, into the SDK, and the
 * screen follows at the next Sync. Without an SDK both ads count as hidden.
 */
#include "platform/backends/adsdk/HouseAdView.hpp"

#include "platform/adsdk/AdSdk.hpp"
#include "platform/assets/ComponentRegistry.hpp"
#include "platform/assets/LoadContext.hpp"
#include "platform/di/DiContainer.hpp"
#include "platform/engine/GameObject.hpp"
#include "platform/input/Input.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/Text.hpp"

#include <cmath>

namespace Engine {

void HouseAdView::LoadFields(const JsonFields& fields) {
    fields.Require("_banner", _banner);
    fields.Require("_bannerTitle", _bannerTitle);
    fields.Require("_bannerLine", _bannerLine);
    fields.Require("_interstitial", _interstitial);
    fields.Require("_title", _title);
    fields.Require("_line", _line);
    fields.Require("_closeBtn", _closeBtn);
    fields.Require("_countdownBtn", _countdownBtn);
    fields.Require("_countdownText", _countdownText);
    fields.Require("_adBtn", _adBtn);
}

void HouseAdView::Inject(const DiContainer& container) {
    // A world without the SDK (a test of the screens alone) shows no ads.
    _sdk = container.TryResolve<AdSdk>();
}

void HouseAdView::Awake() {
    if (Button* close = _closeBtn.Get()) {
        _closeHandle = close->Clicked.Add([this] {
            if (_sdk) {
                _sdk->CloseInterstitial();
                // Syncing here lets the screen follow the close at once instead of at the next
                // Update.
                Sync();
            }
        });
    }
    if (Button* ad = _adBtn.Get()) {
        _adHandle = ad->Clicked.Add([this] {
            if (_sdk) {
                _sdk->ClickInterstitial();
            }
        });
    }
    Sync();
}

// Both click handlers capture this view, so they have to leave the buttons before it goes; a later
// click would call into a destroyed object.
void HouseAdView::OnDestroy() {
    if (Button* close = _closeBtn.Get()) {
        close->Clicked.Remove(_closeHandle);
    }
    if (Button* ad = _adBtn.Get()) {
        ad->Clicked.Remove(_adHandle);
    }
}

void HouseAdView::Update() {
    // Escape and the pad's east button close the ad even where the interface gives them another
    // meaning (in a level they pause, and the HUD turns "back" off); before the close button has
    // come they do nothing here.
    if (_sdk && _sdk->CanCloseInterstitial() &&
        (Input::GetKeyDown(Key::Escape) || Input::GetGamepadButtonDown(GamepadButton::East))) {
        _sdk->CloseInterstitial();
    }
    Sync();
}

namespace {

// Compares before switching, so a steady frame makes no SetActive call. A reference that resolves
// to nothing is passed over.
void Show(const Ref<GameObject>& object, bool visible) {
    if (GameObject* o = object.Get(); o && o->ActiveSelf() != visible) {
        o->SetActive(visible);
    }
}

// The same for a component, switching the whole game object it sits on. A Ref<GameObject> still
// picks the plain overload above.
template <class T>
void Show(const Ref<T>& component, bool visible) {
    if (T* c = component.Get(); c && c->GetGameObject().ActiveSelf() != visible) {
        c->GetGameObject().SetActive(visible);
    }
}

} // namespace

void HouseAdView::Sync() {
    const bool banner = _sdk && _sdk->IsBannerVisible();
    const bool interstitial = _sdk && _sdk->IsInterstitialVisible();
    Show(_banner, banner);
    // The texts are read once, as the banner goes from hidden to visible, and not again while it
    // stays up.
    if (banner && !_bannerUp) {
        if (Text* t = _bannerTitle.Get()) {
            t->SetText(_sdk->BannerAd().Title);
        }
        if (Text* t = _bannerLine.Get()) {
            t->SetText(_sdk->BannerAd().Line);
        }
    }
    _bannerUp = banner;
    Show(_interstitial, interstitial);
    if (!interstitial) {
        // Forgetting the number makes the next interstitial write its countdown afresh, even if it
        // opens on the number the last one left. Past this return the SDK is known to be present.
        _shownSeconds = -1;
        return;
    }
    const int shown = _sdk->ShownCount();
    if (shown != _shownAd) {
        _shownAd = shown;
        if (Text* t = _title.Get()) {
            t->SetText(_sdk->InterstitialAd().Title);
        }
        if (Text* t = _line.Get()) {
            t->SetText(_sdk->InterstitialAd().Line);
        }
    }
    const bool closable = _sdk->CanCloseInterstitial();
    Show(_closeBtn, closable);
    Show(_countdownBtn, !closable);
    // Rounds up, so 2.3 seconds left reads 3. The small subtraction keeps a remainder such as
    // 3.0000000001 at 3 instead of jumping to 4.
    const int seconds = static_cast<int>(std::ceil(_sdk->SecondsUntilClose() - 1e-9));
    if (!closable && seconds != _shownSeconds) {
        _shownSeconds = seconds;
        if (Text* t = _countdownText.Get()) {
            t->SetText(std::to_string(seconds));
        }
    }
}

REGISTER_COMPONENT(HouseAdView)

} // namespace Engine
