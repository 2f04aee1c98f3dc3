/*
 * Keeps one interstitial loaded and runs a completion when its showing ends. The constructor
 * subscribes to the SDK and starts the first load; a failed load is retried after a growing delay,
 * and a hidden or undisplayable ad starts the next load. Show stores the completion, which the
 * hidden or display-failed event later runs once. Display and hiding are also announced through
 * the ad visibility event.
 */
#include "ads/InterstitialAd.hpp"

#include "core/EventManager.hpp"
#include "platform/adsdk/AdSdk.hpp"
#include "platform/engine/Task.hpp"

#include <algorithm>
#include <cmath>

namespace Services {
namespace {

// The weak reference is taken by value, so it lives in the coroutine's frame across the wait. If
// the unit is destroyed meanwhile, lock returns null and no load is started.
Engine::Task<> RetryLoad(std::weak_ptr<InterstitialAd*> unit, int64_t milliseconds) {
    co_await Engine::Delay(static_cast<int>(milliseconds));
    if (auto self = unit.lock()) {
        (*self)->LoadInterstitial();
    }
}

} // namespace

// The delay doubles with each attempt and stops growing at the sixth: attempt 1 gives 2000,
// attempt 3 gives 8000, and attempt 6 or later gives 64000, which fits the int that RetryLoad
// casts to.
int64_t InterstitialRetryDelayMilliseconds(int32_t retryAttempt) {
    return static_cast<int64_t>(std::pow(2.0, static_cast<double>(std::min(6, retryAttempt))) * 1000.0);
}

InterstitialAd::InterstitialAd(Engine::AdSdk& sdk, std::string id)
    : _sdk(sdk)
    , _id(std::move(id))
    , _self(std::make_shared<InterstitialAd*>(this)) {
    using Info = const Engine::AdInfo&;
    using Error = const Engine::AdErrorInfo&;
    _handles[0] = _sdk.OnInterstitialLoaded.Add(
        [this](const std::string& u, Info i) { OnInterstitialLoadedEvent(u, i); });
    _handles[1] = _sdk.OnInterstitialLoadFailed.Add(
        [this](const std::string& u, Error e) { OnInterstitialLoadFailedEvent(u, e); });
    _handles[2] = _sdk.OnInterstitialDisplayed.Add(
        [this](const std::string& u, Info i) { OnInterstitialDisplayedEvent(u, i); });
    _handles[3] = _sdk.OnInterstitialClicked.Add(
        [this](const std::string& u, Info i) { OnInterstitialClickedEvent(u, i); });
    _handles[4] = _sdk.OnInterstitialHidden.Add(
        [this](const std::string& u, Info i) { OnInterstitialHiddenEvent(u, i); });
    _handles[5] = _sdk.OnInterstitialDisplayFailed.Add(
        [this](const std::string& u, Error e, Info i) { OnInterstitialAdFailedToDisplayEvent(u, e, i); });
    // Comes last, so the handlers are in place before a load result can arrive.
    LoadInterstitial();
}

// The handlers capture this and must be removed first. _self goes with the object, which turns a
// pending retry into a no-op.
InterstitialAd::~InterstitialAd() {
    _sdk.OnInterstitialLoaded.Remove(_handles[0]);
    _sdk.OnInterstitialLoadFailed.Remove(_handles[1]);
    _sdk.OnInterstitialDisplayed.Remove(_handles[2]);
    _sdk.OnInterstitialClicked.Remove(_handles[3]);
    _sdk.OnInterstitialHidden.Remove(_handles[4]);
    _sdk.OnInterstitialDisplayFailed.Remove(_handles[5]);
}

void InterstitialAd::LoadInterstitial() {
    _sdk.LoadInterstitial(_id);
}

void InterstitialAd::Show(Callback onComplete) {
    // Stored before the ad is shown, so an event raised during ShowInterstitial finds it. When no
    // ad is ready it is not run, and the next Show replaces it.
    _onComplete = std::move(onComplete);
    if (_sdk.IsInterstitialReady(_id)) {
        _sdk.ShowInterstitial(_id);
    }
}

void InterstitialAd::OnInterstitialLoadedEvent(const std::string&, const Engine::AdInfo&) {
    // The next failure then starts again at the 2 second delay.
    retryAttempt = 0;
}

void InterstitialAd::OnInterstitialLoadFailedEvent(const std::string&, const Engine::AdErrorInfo&) {
    // Counted before the delay is computed, so the first failure waits 2 seconds, not 1.
    retryAttempt = retryAttempt + 1;
    // Runs on its own; the task frame outlives this call.
    (void)RetryLoad(_self, InterstitialRetryDelayMilliseconds(retryAttempt));
}

void InterstitialAd::OnInterstitialDisplayedEvent(const std::string&, const Engine::AdInfo&) {
    Core::EventManager::Ads::OnAdVisibilityChanged(true);
}

void InterstitialAd::OnInterstitialClickedEvent(const std::string&, const Engine::AdInfo&) {}

void InterstitialAd::OnInterstitialHiddenEvent(const std::string&, const Engine::AdInfo&) {
    // The next ad starts loading at once, and the ad is announced as hidden before the completion
    // runs.
    LoadInterstitial();
    Core::EventManager::Ads::OnAdVisibilityChanged(false);
    if (_onComplete) {
        // Moved out first: the completion may ask for the next show.
        Callback complete = std::move(_onComplete);
        // Moving from a callable does not promise to leave it empty, so it is cleared by hand;
        // otherwise a later event could run it again.
        _onComplete = nullptr;
        complete();
    }
}

void InterstitialAd::OnInterstitialAdFailedToDisplayEvent(const std::string&, const Engine::AdErrorInfo&,
                                                          const Engine::AdInfo&) {
    // The completion runs here too, so a failed display also restarts the ad service's cooldown.
    // No visibility change is announced, since only the displayed event announces true.
    LoadInterstitial();
    if (_onComplete) {
        Callback complete = std::move(_onComplete);
        _onComplete = nullptr;
        complete();
    }
}

} // namespace Services
