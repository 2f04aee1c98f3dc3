#pragma once

#include "platform/adsdk/AdSdkBehaviour.hpp"
#include "platform/engine/Callbacks.hpp"
#include "platform/engine/Color.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace Engine {

class World;

/// Why an ad did not load or show.
enum class AdErrorCode { NoFill, NotReady, DisplayFailed, NotInitialized };
/// The code's name as the log writes it ("NoFill").
const char* AdErrorCodeName(AdErrorCode code);

/// A failed load or show: the code and the SDK's message.
struct AdErrorInfo {
    AdErrorCode Code = AdErrorCode::NoFill;
    std::string Message;
};

/// What the SDK tells about an ad it loaded or showed.
struct AdInfo {
    std::string AdUnitIdentifier;
    /// Always "House": the local SDK serves the game's own ads.
    std::string NetworkName;
    /// Revenue of one impression, in dollars (0 for house ads).
    double Revenue = 0.0;
};

/// The SDK's configuration handed to the ready callback (nothing in it that the game reads).
struct SdkConfiguration {
    bool IsSuccessfullyInitialized = true;
};

/// Where a banner sits on the screen.
enum class BannerPosition { BottomCenter };

/// A rectangle of the interface's 1920×1080 reference canvas (origin top-left, y down).
struct AdRect {
    float X = 0.0f;
    float Y = 0.0f;
    float Width = 0.0f;
    float Height = 0.0f;
    /// "(x:596.00, y:990.00, width:728.00, height:90.00)", as the engine writes a rectangle.
    std::string ToString() const;
};

/// The advertising mediation SDK of this game: a local implementation with the calls and
/// callbacks of one, serving house ads from the game's own assets. Nothing reaches a network.
///
/// Every callback is delivered on the main thread from the frame hook it adds to its world,
/// on a frame after the one in which the call that caused it was made, never inside that call;
/// delays are seconds of the world's real time, so the same behaviour gives the same callbacks
/// on the same frames in every run on the same frame times. One per world; main thread only.
class AdSdk {
public:
    /// Size of the bottom banner on the reference canvas.
    static constexpr float BANNER_WIDTH = 728.0f;
    static constexpr float BANNER_HEIGHT = 90.0f;
    static constexpr float CANVAS_WIDTH = 1920.0f;
    static constexpr float CANVAS_HEIGHT = 1080.0f;

    AdSdk(World& world, AdSdkBehaviour behaviour);
    ~AdSdk();
    AdSdk(const AdSdk&) = delete;
    AdSdk& operator=(const AdSdk&) = delete;

    // Start-up -----------------------------------------------------------------------------
    void SetSdkKey(std::string key);
    /// Starts the SDK; OnSdkInitialized follows after the initialisation delay. A second call
    /// does nothing.
    void InitializeSdk();
    bool IsInitialized() const { return _initState == InitState::Ready; }
    Callbacks<const SdkConfiguration&> OnSdkInitialized;

    // Banner -------------------------------------------------------------------------------
    /// Creates the banner of `adUnitId` and starts loading it; not shown until ShowBanner.
    void CreateBanner(const std::string& adUnitId, BannerPosition position);
    void SetBannerBackgroundColor(const std::string& adUnitId, Color color);
    /// Shows the banner once it has an ad; a banner whose load failed loads again (no sooner
    /// than the retry delay after the failure).
    void ShowBanner(const std::string& adUnitId);
    void HideBanner(const std::string& adUnitId);
    void DestroyBanner(const std::string& adUnitId);
    /// The banner's rectangle on the reference canvas (empty for an unknown unit).
    AdRect GetBannerLayout(const std::string& adUnitId) const;
    Callbacks<const std::string&, const AdInfo&> OnBannerLoaded;
    Callbacks<const std::string&, const AdErrorInfo&> OnBannerLoadFailed;
    Callbacks<const std::string&, const AdInfo&> OnBannerClicked;
    Callbacks<const std::string&, const AdInfo&> OnBannerRevenuePaid;
    Callbacks<const std::string&, const AdInfo&> OnBannerExpanded;
    Callbacks<const std::string&, const AdInfo&> OnBannerCollapsed;

    // Interstitial -------------------------------------------------------------------------
    /// Loads an interstitial for `adUnitId`; nothing while one is loading or ready.
    void LoadInterstitial(const std::string& adUnitId);
    bool IsInterstitialReady(const std::string& adUnitId) const;
    /// Shows the ready interstitial; with none ready, or when displays fail, the display
    /// failed callback follows instead.
    void ShowInterstitial(const std::string& adUnitId);
    Callbacks<const std::string&, const AdInfo&> OnInterstitialLoaded;
    Callbacks<const std::string&, const AdErrorInfo&> OnInterstitialLoadFailed;
    Callbacks<const std::string&, const AdInfo&> OnInterstitialDisplayed;
    Callbacks<const std::string&, const AdInfo&> OnInterstitialClicked;
    Callbacks<const std::string&, const AdInfo&> OnInterstitialHidden;
    Callbacks<const std::string&, const AdErrorInfo&, const AdInfo&> OnInterstitialDisplayFailed;

    // The player's side of the house ads (the view and the scripts) ---------------------------
    /// A banner is on screen: created, shown, loaded and not destroyed.
    bool IsBannerVisible() const;
    /// The visible banner's rectangle (empty when none is visible).
    AdRect VisibleBannerLayout() const;
    /// An interstitial covers the screen (from the show to the close).
    bool IsInterstitialVisible() const { return _showing; }
    /// The close button of the interstitial is there (its close delay has passed).
    bool CanCloseInterstitial() const;
    /// Seconds until the close button appears (0 once it is there or with none visible).
    double SecondsUntilClose() const;
    /// The player closes the interstitial; false (nothing happens) while it can't be closed.
    bool CloseInterstitial();
    /// The player clicks the interstitial's card or the banner.
    void ClickInterstitial();
    void ClickBanner();
    /// The house ad the interstitial (or the banner) shows now.
    const HouseAd& InterstitialAd() const;
    const HouseAd& BannerAd() const;
    /// Interstitials displayed since the run began.
    int ShownCount() const { return _shownCount; }

    const AdSdkBehaviour& Behaviour() const { return _behaviour; }
    /// Callbacks waiting for their frame.
    size_t PendingCount() const { return _pending.size(); }

    /// Delivers the callbacks that are due (the world's frame hook calls it).
    void Pump();

private:
    enum class InitState { NotStarted, Starting, Ready };
    enum class Kind {
        SdkInitialized,
        BannerLoaded,
        BannerLoadFailed,
        BannerClicked,
        BannerRevenuePaid,
        BannerExpanded,
        BannerCollapsed,
        InterstitialLoaded,
        InterstitialLoadFailed,
        InterstitialDisplayed,
        InterstitialClicked,
        InterstitialHidden,
        InterstitialDisplayFailed,
    };
    struct Pending {
        double Due = 0.0;
        uint64_t AfterFrame = 0;
        uint64_t Order = 0;
        Kind What = Kind::SdkInitialized;
        std::string AdUnit;
        AdErrorInfo Error;
    };
    struct Banner {
        std::string AdUnit;
        Color Background;
        bool Shown = false;
        bool Loaded = false;
        bool Loading = false;
        /// Real time of the last failed load (negative: none).
        double FailedAt = -1.0;
        size_t FillIndex = 0;
        size_t AdIndex = 0;
    };

    void Schedule(Kind what, double delay, const std::string& adUnit, AdErrorInfo error = {});
    void StartBannerLoad(Banner& banner, double delay);
    Banner* FindBanner(const std::string& adUnit);
    const Banner* FindBanner(const std::string& adUnit) const;
    bool NextFill(size_t& index) const;
    void Deliver(const Pending& pending);
    double Now() const;
    uint64_t Frame() const;
    AdInfo Info(const std::string& adUnit) const;

    World& _world;
    AdSdkBehaviour _behaviour;
    int _hook = 0;
    std::string _sdkKey;
    InitState _initState = InitState::NotStarted;
    std::vector<Banner> _banners;
    std::vector<Pending> _pending;
    /// The callbacks being delivered this frame, kept to reuse its storage.
    std::vector<Pending> _delivering;
    uint64_t _nextOrder = 0;
    /// Interstitial state: one ad unit at a time, as the game has one.
    std::string _interstitialUnit;
    bool _interstitialLoading = false;
    bool _interstitialReady = false;
    bool _showing = false;
    double _shownAt = 0.0;
    size_t _interstitialFill = 0;
    size_t _interstitialAd = 0;
    int _shownCount = 0;
};

} // namespace Engine
