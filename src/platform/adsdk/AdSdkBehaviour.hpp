#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

class AssetDatabase;

/// A value of BUSBAY_ADSDK that can't be read: a usage error, the message says what and where.
class AdSdkUsageError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

/// One house ad the SDK serves: a title and a line under it.
struct HouseAd {
    std::string Title;
    std::string Line;
};

/// How the local ad SDK behaves: how long it takes to start and to load an ad, which loads are
/// filled, whether showing an interstitial fails, and the house ads it serves. Read from
/// `assets/settings/adsdk.json`, then overridden item by item by the environment variable
/// BUSBAY_ADSDK (`init=0.5;load=1;fill=fail,fail,fill;display=fail`).
struct AdSdkBehaviour {
    /// The asset file, below the assets folder.
    static constexpr const char* FILE = "settings/adsdk.json";
    static constexpr const char* VARIABLE = "BUSBAY_ADSDK";

    /// Seconds of real time from InitializeSdk to the ready callback.
    double InitializationDelay = 1.0;
    /// Seconds of real time from a load request to its loaded or failed callback.
    double LoadDelay = 0.5;
    /// Seconds a failed banner waits before a show request loads it again.
    double BannerRetryDelay = 10.0;
    /// Seconds of real time an interstitial is up before its close button appears.
    double CloseDelay = 5.0;
    /// Whether each load in turn is filled (true) or fails with no fill; repeats from the start.
    /// Banner and interstitial loads each walk it on their own.
    std::vector<bool> FillPattern{true};
    /// Every show of a ready interstitial fails to display.
    bool DisplayFailure = false;
    /// What the ads advertise, in rotation; never empty once loaded.
    std::vector<HouseAd> HouseAds;

    /// The asset file (when there is one) with BUSBAY_ADSDK over it. Throws AssetError for a
    /// malformed file and AdSdkUsageError for a malformed variable.
    static AdSdkBehaviour Load(AssetDatabase& assets);
    /// Applies an override text (the variable's syntax) over `behaviour`; throws AdSdkUsageError.
    static void ApplyOverride(std::string_view text, AdSdkBehaviour& behaviour);
    /// Checks the variable alone (for the program's usage check before start-up); throws
    /// AdSdkUsageError.
    static void CheckEnvironment();
};

} // namespace Engine
