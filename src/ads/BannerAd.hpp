#pragma once

#include "platform/engine/Color.hpp"

#include <string>

namespace Engine {
class AdSdk;
struct AdErrorInfo;
struct AdInfo;
} // namespace Engine

namespace Services {

/// The banner ad unit at the bottom centre of the screen, whose visibility the ad service
/// switches. Created once the SDK has started; lives for the rest of the run (its SDK must
/// outlive it). Construction does not show it: only SetVisibility, and a failed load while it
/// should be showing, ask the SDK to show it.
class BannerAd {
public:
    BannerAd(Engine::AdSdk& sdk, std::string bannerAdUnitId, Engine::Color color);
    ~BannerAd();
    BannerAd(const BannerAd&) = delete;
    BannerAd& operator=(const BannerAd&) = delete;

    void SetVisibility(bool isVisible);
    void Destroy();

    /// The visibility last asked for.
    bool MustBeShowing() const { return _mustBeShowing; }

private:
    void OnBannerAdLoadedEvent(const std::string& adUnitId, const Engine::AdInfo& info);
    void OnBannerAdLoadFailedEvent(const std::string& adUnitId, const Engine::AdErrorInfo& error);
    void OnBannerAdClickedEvent(const std::string& adUnitId, const Engine::AdInfo& info);
    void OnBannerAdRevenuePaidEvent(const std::string& adUnitId, const Engine::AdInfo& info);
    void OnBannerAdExpandedEvent(const std::string& adUnitId, const Engine::AdInfo& info);
    void OnBannerAdCollapsedEvent(const std::string& adUnitId, const Engine::AdInfo& info);

    Engine::AdSdk& _sdk;
    std::string _id;
    bool _mustBeShowing = false;
    int _handles[6] = {};
};

} // namespace Services
