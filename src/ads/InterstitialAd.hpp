#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace Engine {
class AdSdk;
struct AdErrorInfo;
struct AdInfo;
} // namespace Engine

namespace Services {

/// The wait before the next load after `retryAttempt` failed loads in a row, milliseconds:
/// 2^min(6, retryAttempt) seconds (2, 4, 8, 16, 32, then 64 s).
int64_t InterstitialRetryDelayMilliseconds(int32_t retryAttempt);

/// The full-screen ad unit: keeps an ad loaded, shows it on request, reports while it is on
/// screen (AdVisibilityChanged) and loads again after a failure, waiting longer after each
/// failure in a row. Created once the SDK has started; its SDK must outlive it.
class InterstitialAd {
public:
    using Callback = std::function<void()>;

    InterstitialAd(Engine::AdSdk& sdk, std::string id);
    ~InterstitialAd();
    InterstitialAd(const InterstitialAd&) = delete;
    InterstitialAd& operator=(const InterstitialAd&) = delete;

    void LoadInterstitial();
    /// Keeps `onComplete` and shows the ad when one is ready; with none ready nothing happens
    /// and `onComplete` is kept (neither called nor cleared).
    void Show(Callback onComplete);

    int32_t RetryAttempt() const { return retryAttempt; }
    bool HasCompletion() const { return static_cast<bool>(_onComplete); }

private:
    void OnInterstitialLoadedEvent(const std::string& adUnitId, const Engine::AdInfo& info);
    void OnInterstitialLoadFailedEvent(const std::string& adUnitId, const Engine::AdErrorInfo& error);
    void OnInterstitialDisplayedEvent(const std::string& adUnitId, const Engine::AdInfo& info);
    void OnInterstitialClickedEvent(const std::string& adUnitId, const Engine::AdInfo& info);
    void OnInterstitialHiddenEvent(const std::string& adUnitId, const Engine::AdInfo& info);
    void OnInterstitialAdFailedToDisplayEvent(const std::string& adUnitId, const Engine::AdErrorInfo& error,
                                              const Engine::AdInfo& info);

    Engine::AdSdk& _sdk;
    std::string _id;
    Callback _onComplete;
    int32_t retryAttempt = 0;
    int _handles[6] = {};
    /// Read by a waiting retry: the unit may be gone by the time the wait ends.
    std::shared_ptr<InterstitialAd*> _self;
};

} // namespace Services
