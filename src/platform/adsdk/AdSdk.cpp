/*
 * Imitates an ad service with built-in house ads, keeping the asynchronous manner of a real one.
 * Requests change state and put an event with a due time into _pending; no listener is called from
 * inside a request. Once a frame, after the updates, Pump takes out the due events, sorts them and
 * hands them to Deliver, which brings the state up to date and then invokes the listeners. Banners
 * are kept one per ad unit, while interstitials share a single slot.
 */
#include "platform/adsdk/AdSdk.hpp"

#include "platform/engine/World.hpp"

#include <algorithm>
#include <cstdio>

namespace Engine {

const char* AdErrorCodeName(AdErrorCode code) {
    switch (code) {
    case AdErrorCode::NoFill:
        return "NoFill";
    case AdErrorCode::NotReady:
        return "NotReady";
    case AdErrorCode::DisplayFailed:
        return "DisplayFailed";
    case AdErrorCode::NotInitialized:
        return "NotInitialized";
    }
    return "Unspecified";
}

std::string AdRect::ToString() const {
    char text[128];
    std::snprintf(text, sizeof text, "(x:%.2f, y:%.2f, width:%.2f, height:%.2f)", static_cast<double>(X),
                  static_cast<double>(Y), static_cast<double>(Width), static_cast<double>(Height));
    return text;
}

AdSdk::AdSdk(World& world, AdSdkBehaviour behaviour)
    : _world(world)
    , _behaviour(std::move(behaviour)) {
    // Neither list may stay empty: both are indexed with a remainder by their size, and a
    // remainder by zero is undefined. An empty pattern thus means that every load fills.
    if (_behaviour.FillPattern.empty()) {
        _behaviour.FillPattern.push_back(true);
    }
    if (_behaviour.HouseAds.empty()) {
        _behaviour.HouseAds.push_back({"Busbay", "Park every bus in town"});
    }
    // A few callbacks wait at any time; their storage is made once.
    _pending.reserve(16);
    _delivering.reserve(16);
    // The hook captures this, so the destructor has to remove it before the object goes.
    _hook = _world.AddFrameHook(FramePhase::AfterUpdate, [this] { Pump(); });
}

AdSdk::~AdSdk() {
    _world.RemoveFrameHook(_hook);
}

double AdSdk::Now() const {
    return _world.GetTime().RealTime;
}

uint64_t AdSdk::Frame() const {
    return _world.GetTime().FrameCount;
}

AdInfo AdSdk::Info(const std::string& adUnit) const {
    return AdInfo{adUnit, "House", 0.0};
}

// Records the frame and a running number beside the due time. Pump uses the frame to hold an event
// back until a later frame, even with no delay, and the number to keep events of the same moment
// in call order.
void AdSdk::Schedule(Kind what, double delay, const std::string& adUnit, AdErrorInfo error) {
    Pending p;
    p.Due = Now() + delay;
    p.AfterFrame = Frame();
    p.Order = _nextOrder++;
    p.What = what;
    p.AdUnit = adUnit;
    p.Error = std::move(error);
    _pending.push_back(std::move(p));
}

void AdSdk::SetSdkKey(std::string key) {
    _sdkKey = std::move(key);
}

void AdSdk::InitializeSdk() {
    // Only the first call counts. The state becomes Ready when the scheduled event is delivered,
    // not here.
    if (_initState != InitState::NotStarted) {
        return;
    }
    _initState = InitState::Starting;
    Schedule(Kind::SdkInitialized, _behaviour.InitializationDelay, {});
}

// Walks the pattern in a circle while the caller's index keeps growing: with {true, false}, loads
// 0, 1 and 2 give fill, no fill, fill. Each banner has its own index; interstitials share one.
bool AdSdk::NextFill(size_t& index) const {
    bool fill = _behaviour.FillPattern[index % _behaviour.FillPattern.size()];
    ++index;
    return fill;
}

AdSdk::Banner* AdSdk::FindBanner(const std::string& adUnit) {
    for (Banner& b : _banners) {
        if (b.AdUnit == adUnit) {
            return &b;
        }
    }
    return nullptr;
}

const AdSdk::Banner* AdSdk::FindBanner(const std::string& adUnit) const {
    return const_cast<AdSdk*>(this)->FindBanner(adUnit);
}

void AdSdk::StartBannerLoad(Banner& banner, double delay) {
    // Stays set until Deliver handles the result, which keeps ShowBanner from starting a second
    // load. Whether the load fills is settled now; only the news of it waits.
    banner.Loading = true;
    if (NextFill(banner.FillIndex)) {
        Schedule(Kind::BannerLoaded, delay, banner.AdUnit);
    } else {
        Schedule(Kind::BannerLoadFailed, delay, banner.AdUnit,
                 {AdErrorCode::NoFill, "No house ad to fill this banner"});
    }
}

void AdSdk::CreateBanner(const std::string& adUnitId, BannerPosition position) {
    (void)position; // the one position there is
    if (FindBanner(adUnitId)) {
        return;
    }
    // The -1.0 is FailedAt: a negative time means no failure to wait out.
    _banners.push_back(Banner{adUnitId, Color::White(), false, false, false, -1.0, 0, 0});
    StartBannerLoad(_banners.back(), _behaviour.LoadDelay);
}

void AdSdk::SetBannerBackgroundColor(const std::string& adUnitId, Color color) {
    if (Banner* b = FindBanner(adUnitId)) {
        b->Background = color;
    }
}

// Marks the banner as wanted, even while it is still loading; it becomes visible once it is both
// shown and loaded.
void AdSdk::ShowBanner(const std::string& adUnitId) {
    Banner* b = FindBanner(adUnitId);
    if (!b) {
        return;
    }
    b->Shown = true;
    if (!b->Loaded && !b->Loading) {
        // A failed banner loads again, but not more often than its retry delay allows.
        double wait = _behaviour.LoadDelay;
        if (b->FailedAt >= 0.0) {
            // With a failure at 10 s and a retry delay of 30 s, a call at 15 s waits 25 s. At 50 s
            // the term is -10, and the plain load delay wins.
            wait = std::max(wait, b->FailedAt + _behaviour.BannerRetryDelay - Now());
        }
        StartBannerLoad(*b, wait);
    }
}

void AdSdk::HideBanner(const std::string& adUnitId) {
    if (Banner* b = FindBanner(adUnitId)) {
        // The loaded ad is kept, so showing the banner again needs no new load.
        b->Shown = false;
    }
}

void AdSdk::DestroyBanner(const std::string& adUnitId) {
    std::erase_if(_banners, [&](const Banner& b) { return b.AdUnit == adUnitId; });
    // Waiting events go too, or a banner created again under the same name would receive the old
    // one's result. The range test relies on all banner kinds standing together in Kind, from
    // BannerLoaded to BannerCollapsed.
    std::erase_if(_pending, [&](const Pending& p) {
        return p.AdUnit == adUnitId && p.What >= Kind::BannerLoaded && p.What <= Kind::BannerCollapsed;
    });
}

AdRect AdSdk::GetBannerLayout(const std::string& adUnitId) const {
    if (!FindBanner(adUnitId)) {
        return {};
    }
    // Centred at the bottom edge, with y counted downwards. A banner that is hidden or not yet
    // loaded gets the same place.
    return {(CANVAS_WIDTH - BANNER_WIDTH) / 2.0f, CANVAS_HEIGHT - BANNER_HEIGHT, BANNER_WIDTH, BANNER_HEIGHT};
}

bool AdSdk::IsBannerVisible() const {
    return std::any_of(_banners.begin(), _banners.end(), [](const Banner& b) { return b.Shown && b.Loaded; });
}

AdRect AdSdk::VisibleBannerLayout() const {
    for (const Banner& b : _banners) {
        if (b.Shown && b.Loaded) {
            return GetBannerLayout(b.AdUnit);
        }
    }
    return {};
}

void AdSdk::LoadInterstitial(const std::string& adUnitId) {
    // One load at a time, whichever unit asks; a unit whose ad is already waiting needs no other.
    if (_interstitialLoading || (_interstitialReady && _interstitialUnit == adUnitId)) {
        return;
    }
    _interstitialUnit = adUnitId;
    _interstitialLoading = true;
    if (NextFill(_interstitialFill)) {
        Schedule(Kind::InterstitialLoaded, _behaviour.LoadDelay, adUnitId);
    } else {
        Schedule(Kind::InterstitialLoadFailed, _behaviour.LoadDelay, adUnitId,
                 {AdErrorCode::NoFill, "No house ad to fill this interstitial"});
    }
}

bool AdSdk::IsInterstitialReady(const std::string& adUnitId) const {
    // An ad may finish loading while another is on screen, but it does not count as ready until
    // that one is closed.
    return _interstitialReady && _interstitialUnit == adUnitId && !_showing;
}

void AdSdk::ShowInterstitial(const std::string& adUnitId) {
    if (!IsInterstitialReady(adUnitId)) {
        // Failure is reported by an event in a later frame, just like success, so callers have one
        // path to handle.
        Schedule(Kind::InterstitialDisplayFailed, 0.0, adUnitId,
                 {AdErrorCode::NotReady, "No interstitial is ready to show"});
        return;
    }
    // A shown ad is used up, whether it shows or not.
    _interstitialReady = false;
    if (_behaviour.DisplayFailure) {
        Schedule(Kind::InterstitialDisplayFailed, 0.0, adUnitId,
                 {AdErrorCode::DisplayFailed, "The interstitial could not be displayed"});
        return;
    }
    _showing = true;
    // The close delay runs from this call, not from the later displayed event.
    _shownAt = Now();
    // House ads take turns: with three of them, shows 0 to 3 use ads 0, 1, 2 and 0.
    _interstitialAd = static_cast<size_t>(_shownCount) % _behaviour.HouseAds.size();
    ++_shownCount;
    Schedule(Kind::InterstitialDisplayed, 0.0, adUnitId);
}

bool AdSdk::CanCloseInterstitial() const {
    // The tiny allowance lets a close through when rounding leaves the elapsed time a hair short
    // of the delay.
    return _showing && Now() - _shownAt + 1e-9 >= _behaviour.CloseDelay;
}

double AdSdk::SecondsUntilClose() const {
    if (!_showing) {
        return 0.0;
    }
    return std::max(0.0, _behaviour.CloseDelay - (Now() - _shownAt));
}

bool AdSdk::CloseInterstitial() {
    if (!CanCloseInterstitial()) {
        return false;
    }
    // Cleared at once, so a second close returns false and only one hidden event is sent.
    _showing = false;
    Schedule(Kind::InterstitialHidden, 0.0, _interstitialUnit);
    return true;
}

void AdSdk::ClickInterstitial() {
    if (_showing) {
        Schedule(Kind::InterstitialClicked, 0.0, _interstitialUnit);
    }
}

void AdSdk::ClickBanner() {
    for (const Banner& b : _banners) {
        if (b.Shown && b.Loaded) {
            // Clicked and expanded follow in this order through their running numbers; collapsed
            // comes a second later. Only the first visible banner takes the click.
            Schedule(Kind::BannerClicked, 0.0, b.AdUnit);
            Schedule(Kind::BannerExpanded, 0.0, b.AdUnit);
            Schedule(Kind::BannerCollapsed, 1.0, b.AdUnit);
            return;
        }
    }
}

const HouseAd& AdSdk::InterstitialAd() const {
    return _behaviour.HouseAds[_interstitialAd % _behaviour.HouseAds.size()];
}

const HouseAd& AdSdk::BannerAd() const {
    size_t index = _banners.empty() ? 0 : _banners.front().AdIndex;
    return _behaviour.HouseAds[index % _behaviour.HouseAds.size()];
}

void AdSdk::Pump() {
    if (_pending.empty()) {
        return;
    }
    const double now = Now();
    const uint64_t frame = Frame();
    // An event made in this frame has AfterFrame equal to frame and waits for the next one, so a
    // listener that schedules again cannot keep Pump busy within a frame.
    auto due = [&](const Pending& p) { return p.Due <= now + 1e-9 && p.AfterFrame < frame; };
    if (std::none_of(_pending.begin(), _pending.end(), due)) {
        return;
    }
    _delivering.clear();
    for (Pending& p : _pending) {
        if (due(p)) {
            _delivering.push_back(std::move(p));
            p.AdUnit.clear();
            // The largest number marks an entry as moved out, for the erase below; _nextOrder does
            // not get that far in practice.
            p.Order = UINT64_MAX;
        }
    }
    std::erase_if(_pending, [](const Pending& p) { return p.Order == UINT64_MAX; });
    // In the order they became due, and in the order of the calls for the same moment.
    std::sort(_delivering.begin(), _delivering.end(), [](const Pending& a, const Pending& b) {
        // std::sort does not keep equal elements in order, so the running number has to break
        // ties.
        return a.Due != b.Due ? a.Due < b.Due : a.Order < b.Order;
    });
    // Listeners may make new requests, which append to _pending. Walking the separate _delivering
    // list keeps the loop and the reference given to Deliver valid.
    for (const Pending& p : _delivering) {
        Deliver(p);
    }
    _delivering.clear();
}

// State is updated before the listeners run, so they can act on it directly: a listener for a
// loaded interstitial can show it straight away.
void AdSdk::Deliver(const Pending& p) {
    const AdInfo info = Info(p.AdUnit);
    switch (p.What) {
    case Kind::SdkInitialized:
        _initState = InitState::Ready;
        OnSdkInitialized.Invoke(SdkConfiguration{});
        break;
    case Kind::BannerLoaded:
        // The banner may be missing if a listener earlier in the same batch destroyed it.
        if (Banner* b = FindBanner(p.AdUnit)) {
            b->Loading = false;
            b->Loaded = true;
            b->FailedAt = -1.0;
            // NextFill has already stepped past this load, so the first load gives index 0. No
            // other load can have moved the index, since Loading was set.
            b->AdIndex = b->FillIndex - 1;
        }
        OnBannerLoaded.Invoke(p.AdUnit, info);
        OnBannerRevenuePaid.Invoke(p.AdUnit, info);
        break;
    case Kind::BannerLoadFailed:
        if (Banner* b = FindBanner(p.AdUnit)) {
            b->Loading = false;
            b->Loaded = false;
            // ShowBanner counts the retry delay from this moment.
            b->FailedAt = Now();
        }
        OnBannerLoadFailed.Invoke(p.AdUnit, p.Error);
        break;
    case Kind::BannerClicked:
        OnBannerClicked.Invoke(p.AdUnit, info);
        break;
    case Kind::BannerRevenuePaid:
        OnBannerRevenuePaid.Invoke(p.AdUnit, info);
        break;
    case Kind::BannerExpanded:
        OnBannerExpanded.Invoke(p.AdUnit, info);
        break;
    case Kind::BannerCollapsed:
        OnBannerCollapsed.Invoke(p.AdUnit, info);
        break;
    case Kind::InterstitialLoaded:
        _interstitialLoading = false;
        _interstitialReady = true;
        OnInterstitialLoaded.Invoke(p.AdUnit, info);
        break;
    case Kind::InterstitialLoadFailed:
        _interstitialLoading = false;
        OnInterstitialLoadFailed.Invoke(p.AdUnit, p.Error);
        break;
    case Kind::InterstitialDisplayed:
        // Only passes the news on; ShowInterstitial has already set _showing.
        OnInterstitialDisplayed.Invoke(p.AdUnit, info);
        break;
    case Kind::InterstitialClicked:
        OnInterstitialClicked.Invoke(p.AdUnit, info);
        break;
    case Kind::InterstitialHidden:
        OnInterstitialHidden.Invoke(p.AdUnit, info);
        break;
    case Kind::InterstitialDisplayFailed:
        OnInterstitialDisplayFailed.Invoke(p.AdUnit, p.Error, info);
        break;
    }
}

} // namespace Engine
