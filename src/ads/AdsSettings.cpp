/*
 * Loads the advertising settings from their JSON fields and stops at the first malformed value it
 * checks. LoadFields reads the timings, then the optional list of advertised apps, then the
 * required account, whose values must pass the two shape checks. Those checks look at length and
 * characters only, not at whether the SDK accepts the value.
 */
#include "ads/AdsSettings.hpp"

#include <algorithm>
#include <cmath>

namespace Settings {

// Explicit ranges keep the check independent of the locale and well defined for negative char
// values, which std::isalnum is not.
bool AdsSettings::IsSdkKey(const std::string& text) {
    return text.size() == SDK_KEY_LENGTH && std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
           });
}

// Uppercase digits fail: "0123456789ABCDEF" has the right length but is refused.
bool AdsSettings::IsAdUnitId(const std::string& text) {
    return text.size() == AD_UNIT_ID_LENGTH && std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

void AdsSettings::LoadFields(const Engine::JsonFields& fields) {
    fields.Read("_callEventCooldown", _callEventCooldown);
    // Written as a negated comparison so that NaN fails too, since every comparison with NaN is
    // false; isfinite then catches positive infinity.
    if (!(_callEventCooldown >= 0.0f) || !std::isfinite(_callEventCooldown)) {
        fields.Fail("_callEventCooldown", "a number of seconds, 0 or more");
    }
    fields.Read("_secondsUntilCloseAppAdVisible", _secondsUntilCloseAppAdVisible);
    // The list may be absent, which leaves it empty. Entries are appended in file order, which is
    // the rotation order.
    if (fields.Has("_appsToAd")) {
        Engine::JsonFields apps = fields.At("_appsToAd");
        for (size_t i = 0; i < apps.ArraySize(); ++i) {
            Engine::JsonFields app = apps.At(i);
            app.ExpectObject();
            AppAdsData data;
            app.Require("Icon", data.Icon);
            app.Require("Name", data.Name);
            app.Require("StoreLink", data.StoreLink);
            _appsToAd.push_back(std::move(data));
        }
    }
    // The account's values are secrets: a message names the setting and what it must look like,
    // never what was found.
    Engine::JsonFields account = fields.At("_account");
    account.ExpectObject();
    account.Require("SdkKey", _account.SdkKey);
    if (!IsSdkKey(_account.SdkKey)) {
        account.Fail("SdkKey", "the SDK key: 86 letters, digits or underscores");
    }
    account.Require("BannerAdUnitId", _account.BannerAdUnitId);
    if (!IsAdUnitId(_account.BannerAdUnitId)) {
        account.Fail("BannerAdUnitId", "the banner ad unit id: 16 lowercase hexadecimal characters");
    }
    account.Require("InterstitialAdUnitId", _account.InterstitialAdUnitId);
    if (!IsAdUnitId(_account.InterstitialAdUnitId)) {
        account.Fail("InterstitialAdUnitId",
                     "the interstitial ad unit id: 16 lowercase hexadecimal characters");
    }
}

REGISTER_ASSET(AdsSettings)

} // namespace Settings
