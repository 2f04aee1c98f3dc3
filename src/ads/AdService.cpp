/*
 * Turns game events into banner visibility and interstitial requests. Initialize subscribes to the
 * events and starts the SDK; the two ad units exist only after the SDK reports ready, so their
 * uses check for null first. The event handlers ask through TryToShowAds, which guards the
 * cooldown kept in _lastShown, and its result tells the HUD and loss handlers whether to pause.
 * Dispose takes back the subscriptions.
 */
#include "ads/AdService.hpp"

#include "ads/AdsSettings.hpp"
#include "core/EventManager.hpp"
#include "core/GameManager.hpp"
#include "core/Watching.hpp"
#include "platform/adsdk/AdSdk.hpp"
#include "platform/di/DiContainer.hpp"
#include "platform/engine/Log.hpp"
#include "platform/engine/Time.hpp"
#include "platform/input/Cursor.hpp"

namespace Services {

using Core::EventManager;

// _self holds the only lasting strong reference to the pointer, so weak copies expire together
// with the service.
AdService::AdService()
    : _lastShown(Engine::Time::UtcNow())
    , _self(std::make_shared<AdService*>(this)) {}

void AdService::Inject(const Engine::DiContainer& container) {
    _adsSettings = &container.Resolve<const Settings::AdsSettings>();
    _sdk = &container.Resolve<Engine::AdSdk>();
}

void AdService::Initialize() {
    EventManager::UI::MainMenuOpened.Subscribe(this, &AdService::OnMenuOpened);
    EventManager::UI::GameplayUIOpened.Subscribe(this, &AdService::OnOverlayShown);
    EventManager::Gameplay::PauseChanged.Subscribe(this, &AdService::GameplayOnPauseChanged);
    EventManager::Gameplay::PlayerLost.Subscribe(this, &AdService::GameplayOnPlayerLost);
    EventManager::Gameplay::PlayerWon.Subscribe(this, &AdService::GameplayOnPlayerWon);
    // Added before InitializeSdk, so a start that completes at once still reaches the handler.
    _initializedHandle =
        _sdk->OnSdkInitialized.Add([this](const Engine::SdkConfiguration& c) { OnSdkInitialized(c); });
    _sdk->SetSdkKey(_adsSettings->Account().SdkKey);
    _sdk->InitializeSdk();
    Engine::Log::Info("Ads service initialized");
}

void AdService::Dispose() {
    EventManager::UI::MainMenuOpened.Unsubscribe(this, &AdService::OnMenuOpened);
    EventManager::UI::GameplayUIOpened.Unsubscribe(this, &AdService::OnOverlayShown);
    EventManager::Gameplay::PauseChanged.Unsubscribe(this, &AdService::GameplayOnPauseChanged);
    EventManager::Gameplay::PlayerLost.Unsubscribe(this, &AdService::GameplayOnPlayerLost);
    EventManager::Gameplay::PlayerWon.Unsubscribe(this, &AdService::GameplayOnPlayerWon);
    // A handle of 0 means nothing is registered, and _sdk is null when Inject did not run.
    if (_sdk && _initializedHandle != 0) {
        _sdk->OnSdkInitialized.Remove(_initializedHandle);
        _initializedHandle = 0;
    }
    Engine::Log::Info("Ads service disposed");
}

// Visibility asked for before this point was dropped, so the banner first shows at the next event
// that wants it. The interstitial starts loading in its constructor.
void AdService::OnSdkInitialized(const Engine::SdkConfiguration&) {
    _banner =
        std::make_unique<BannerAd>(*_sdk, _adsSettings->Account().BannerAdUnitId, Engine::Color::White());
    _interstitial = std::make_unique<InterstitialAd>(*_sdk, _adsSettings->Account().InterstitialAdUnitId);
}

bool AdService::TryToShowAds() {
    // A watched replay shows no ad, and leaves the cooldown as it was.
    if (!Core::Watching::RecordsCount()) {
        return false;
    }
    const double elapsed = std::chrono::duration<double>(Engine::Time::UtcNow() - _lastShown).count();
    // With a cooldown of 45, a request after 44.9 seconds is refused and one after exactly 45 goes
    // through.
    if (elapsed < static_cast<double>(_adsSettings->CallEventCooldown())) {
        return false;
    }
    // Restarted before the ad unit is consulted, so a due request uses up the cooldown even when
    // no ad is ready.
    _lastShown = Engine::Time::UtcNow();
    Engine::Cursor::SetLockState(Engine::CursorLockMode::None);
    return ShowAds();
}

bool AdService::ShowAds() {
    if (_interstitial) {
        // The completion holds a weak reference instead of this, because it may run after the
        // service is destroyed. It restarts the cooldown at the ad's end: with 45 seconds and an
        // ad closed 30 seconds after the request, the next is due 75 seconds after that request.
        std::weak_ptr<AdService*> self = _self;
        _interstitial->Show([self] {
            if (auto service = self.lock()) {
                (*service)->_lastShown = Engine::Time::UtcNow();
            }
        });
    }
    _lastShown = Engine::Time::UtcNow();
    return true;
}

void AdService::SetBannerVisibility(bool visible) {
    if (_banner) {
        // During a watched replay, a request to show becomes a request to hide.
        _banner->SetVisibility(visible && Core::Watching::RecordsCount());
    }
}

void AdService::PauseGame() {
    if (Core::GameManager* manager = Core::GameManager::Instance()) {
        manager->Pause();
    }
}

// The result is dropped because opening the menu does not pause the game.
void AdService::OnMenuOpened() {
    (void)TryToShowAds();
    SetBannerVisibility(false);
}

void AdService::OnOverlayShown() {
    SetBannerVisibility(true);
    if (TryToShowAds()) {
        PauseGame();
    }
}

void AdService::GameplayOnPlayerLost() {
    SetBannerVisibility(false);
    if (TryToShowAds()) {
        PauseGame();
    }
}

void AdService::GameplayOnPlayerWon() {
    SetBannerVisibility(false);
}

void AdService::GameplayOnPauseChanged(bool isPaused) {
    SetBannerVisibility(!isPaused);
}

} // namespace Services
