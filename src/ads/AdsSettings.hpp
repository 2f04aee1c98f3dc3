#pragma once

#include "platform/assets/AssetRegistry.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace Settings {

/// One app the cross-promotion popup advertises.
struct AppAdsData {
    /// The asset reference of the app's icon picture, loaded when the popup shows it.
    std::string Icon;
    /// The app's display name.
    std::string Name;
    /// The address of the app's store page, opened unchanged (through the safe URL opening).
    std::string StoreLink;
};

/// The publisher's ad account: the SDK key and the two ad unit identifiers. Secrets of the
/// account: they are read from the settings asset, never written to the log or to a message.
struct AdsAccount {
    /// 86 characters of letters, digits and underscores.
    std::string SdkKey;
    /// 16 lowercase hexadecimal characters each.
    std::string BannerAdUnitId;
    std::string InterstitialAdUnitId;
};

/// The advertising settings, authored as a data asset (`assets/settings/ads.json`). A malformed
/// value stops the load with an error that names the setting, never its value.
class AdsSettings final : public Engine::Asset {
    BUSBAY_ASSET(AdsSettings)
public:
    static constexpr size_t SDK_KEY_LENGTH = 86;
    static constexpr size_t AD_UNIT_ID_LENGTH = 16;

    /// The least time between two interstitial requests, seconds of the UTC wall clock.
    float CallEventCooldown() const { return _callEventCooldown; }
    /// The cross-promotion popup's countdown before its close button shows, seconds.
    int32_t SecondsUntilCloseAppAdVisible() const { return _secondsUntilCloseAppAdVisible; }
    /// The apps the cross-promotion popup advertises, in rotation order.
    const std::vector<AppAdsData>& AppsToAd() const { return _appsToAd; }
    const AdsAccount& Account() const { return _account; }

    void LoadFields(const Engine::JsonFields& fields) override;

    /// Whether the text has the shape of an SDK key / an ad unit identifier.
    static bool IsSdkKey(const std::string& text);
    static bool IsAdUnitId(const std::string& text);

private:
    float _callEventCooldown = 45.0f;
    int32_t _secondsUntilCloseAppAdVisible = 30;
    std::vector<AppAdsData> _appsToAd;
    AdsAccount _account;
};

} // namespace Settings
