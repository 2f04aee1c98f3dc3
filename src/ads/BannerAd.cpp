/*
 * Wraps one SDK banner and remembers whether it should be visible. The constructor subscribes to
 * the SDK's banner events and creates the banner, SetVisibility records the wish and passes it on,
 * and a failed load asks again if the wish still stands. The SDK is held by reference, and the
 * destructor needs it to remove the handlers.
 */
#include "ads/BannerAd.hpp"

#include "platform/adsdk/AdSdk.hpp"
#include "platform/engine/Log.hpp"

namespace Services {

BannerAd::BannerAd(Engine::AdSdk& sdk, std::string bannerAdUnitId, Engine::Color color)
    : _sdk(sdk) {
    using Info = const Engine::AdInfo&;
    // Each handle's index must match the Remove call in the destructor. The handlers are added
    // before CreateBanner, so a load result that arrives early is not missed.
    _handles[0] =
        _sdk.OnBannerLoaded.Add([this](const std::string& u, Info i) { OnBannerAdLoadedEvent(u, i); });
    _handles[1] = _sdk.OnBannerLoadFailed.Add(
        [this](const std::string& u, const Engine::AdErrorInfo& e) { OnBannerAdLoadFailedEvent(u, e); });
    _handles[2] =
        _sdk.OnBannerClicked.Add([this](const std::string& u, Info i) { OnBannerAdClickedEvent(u, i); });
    _handles[3] = _sdk.OnBannerRevenuePaid.Add(
        [this](const std::string& u, Info i) { OnBannerAdRevenuePaidEvent(u, i); });
    _handles[4] =
        _sdk.OnBannerExpanded.Add([this](const std::string& u, Info i) { OnBannerAdExpandedEvent(u, i); });
    _handles[5] =
        _sdk.OnBannerCollapsed.Add([this](const std::string& u, Info i) { OnBannerAdCollapsedEvent(u, i); });
    // Stored before the banner is created, because the event handlers use _id.
    _id = std::move(bannerAdUnitId);
    _sdk.CreateBanner(_id, Engine::BannerPosition::BottomCenter);
    // Only the red, green and blue of the given colour are used; alpha 0 makes the background
    // transparent, so the white passed by the ad service is not seen.
    _sdk.SetBannerBackgroundColor(_id, Engine::Color{color.r, color.g, color.b, 0.0f});
}

// The handlers capture this, so they must be gone before the object is. The banner in the SDK is
// left alone here; Destroy is the call that removes it.
BannerAd::~BannerAd() {
    _sdk.OnBannerLoaded.Remove(_handles[0]);
    _sdk.OnBannerLoadFailed.Remove(_handles[1]);
    _sdk.OnBannerClicked.Remove(_handles[2]);
    _sdk.OnBannerRevenuePaid.Remove(_handles[3]);
    _sdk.OnBannerExpanded.Remove(_handles[4]);
    _sdk.OnBannerCollapsed.Remove(_handles[5]);
}

void BannerAd::SetVisibility(bool isVisible) {
    // Recorded before the SDK is called, so a load failure reported during that call already sees
    // the new wish.
    _mustBeShowing = isVisible;
    if (isVisible) {
        _sdk.ShowBanner(_id);
    } else {
        _sdk.HideBanner(_id);
    }
}

void BannerAd::Destroy() {
    _sdk.DestroyBanner(_id);
}

void BannerAd::OnBannerAdLoadedEvent(const std::string&, const Engine::AdInfo&) {
    Engine::Log::Info("Banner loaded at os: " + _sdk.GetBannerLayout(_id).ToString());
}

void BannerAd::OnBannerAdLoadFailedEvent(const std::string&, const Engine::AdErrorInfo& error) {
    Engine::Log::Error(std::string("Failed to load banner! [") + Engine::AdErrorCodeName(error.Code) +
                       "] Msg:" + error.Message);
    // A banner hidden since the request is not asked for again.
    if (_mustBeShowing) {
        _sdk.ShowBanner(_id);
    }
}

void BannerAd::OnBannerAdClickedEvent(const std::string&, const Engine::AdInfo&) {}
void BannerAd::OnBannerAdRevenuePaidEvent(const std::string&, const Engine::AdInfo&) {}
void BannerAd::OnBannerAdExpandedEvent(const std::string&, const Engine::AdInfo&) {}
void BannerAd::OnBannerAdCollapsedEvent(const std::string&, const Engine::AdInfo&) {}

} // namespace Services
