#pragma once

#include "platform/engine/Behaviour.hpp"
#include "platform/engine/Object.hpp"

namespace Engine {

class AdSdk;
class Button;
class Text;

/// The house ads of the local ad SDK on screen, drawn with the interface toolkit like the rest
/// of the window (and laid out, hit-tested and recorded the same way headless): the banner strip
/// at the bottom centre while the SDK shows one, and the interstitial over everything, a card
/// on a shade with a countdown until its close button appears. Once it is there, the close
/// button, Escape and the pad's east button close the ad (also in a level, where those keys
/// otherwise pause). The close button is the topmost "back" button; while the countdown runs,
/// the countdown pill is, so those keys reach nothing under the ad.
///
/// Authored fields (paths in the same scene): "_banner", "_bannerTitle", "_bannerLine",
/// "_interstitial", "_title", "_line", "_closeBtn", "_countdownBtn", "_countdownText",
/// "_adBtn" (the card: a click on it is the ad's click).
class HouseAdView final : public Behaviour {
    BUSBAY_COMPONENT(HouseAdView)
public:
    void LoadFields(const JsonFields& fields) override;
    void Inject(const DiContainer& container) override;

protected:
    void Awake() override;
    void OnDestroy() override;
    /// Mirrors the SDK's state; runs every frame, also while the game is paused.
    void Update() override;

private:
    void Sync();

    AdSdk* _sdk = nullptr;
    Ref<GameObject> _banner;
    Ref<Text> _bannerTitle;
    Ref<Text> _bannerLine;
    Ref<GameObject> _interstitial;
    Ref<Text> _title;
    Ref<Text> _line;
    Ref<Button> _closeBtn;
    Ref<Button> _countdownBtn;
    Ref<Text> _countdownText;
    Ref<Button> _adBtn;
    int _closeHandle = 0;
    int _adHandle = 0;
    /// What is shown now, so a steady frame changes nothing.
    int _shownSeconds = -1;
    int _shownAd = -1;
    bool _bannerUp = false;
};

} // namespace Engine
