#pragma once

#include "ads/BannerAd.hpp"
#include "ads/InterstitialAd.hpp"
#include "platform/di/IDisposable.hpp"
#include "platform/di/IInitializable.hpp"

#include <chrono>
#include <memory>

namespace Engine {
class AdSdk;
class DiContainer;
struct SdkConfiguration;
} // namespace Engine
namespace Settings {
class AdsSettings;
}

namespace Services {

/// Decides when advertising is shown: starts the SDK, creates the banner and the interstitial
/// once it is ready, shows the banner in play and hides it in the menu, on pause and at the end
/// of a level, and asks for an interstitial when the main menu opens, when the HUD has opened
/// and when a level is lost, no sooner than the cooldown after the last one (UTC wall clock of
/// the run's clock). A request from the HUD or a loss that is due pauses the game. One instance
/// for the run, created and driven by the application's container.
class AdService final : public Engine::IInitializable, public Engine::IDisposable {
public:
    using Clock = std::chrono::system_clock;

    /// The cooldown counts from here: start-up counts as a showing.
    AdService();
    void Inject(const Engine::DiContainer& container);

    void Initialize() override;
    void Dispose() override;

    /// An interstitial request: false inside the cooldown (nothing changes), else the cooldown
    /// restarts, the pointer lock is released and the ad is shown if one is ready; true then.
    bool TryToShowAds();
    /// Shows the interstitial if there is one with an ad ready; restarts the cooldown (now and
    /// again when the ad ends). Always true.
    bool ShowAds();

    BannerAd* Banner() const { return _banner.get(); }
    InterstitialAd* Interstitial() const { return _interstitial.get(); }
    Clock::time_point LastShown() const { return _lastShown; }

private:
    void OnSdkInitialized(const Engine::SdkConfiguration& configuration);
    void OnMenuOpened();
    void OnOverlayShown();
    void GameplayOnPauseChanged(bool isPaused);
    void GameplayOnPlayerLost();
    void GameplayOnPlayerWon();
    void PauseGame();
    void SetBannerVisibility(bool visible);

    const Settings::AdsSettings* _adsSettings = nullptr;
    Engine::AdSdk* _sdk = nullptr;
    Clock::time_point _lastShown;
    std::unique_ptr<BannerAd> _banner;
    std::unique_ptr<InterstitialAd> _interstitial;
    int _initializedHandle = 0;
    /// Read by a completion that may run after the service is gone.
    std::shared_ptr<AdService*> _self;
};

} // namespace Services
