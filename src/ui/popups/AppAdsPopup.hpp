#pragma once

#include "platform/engine/Coroutine.hpp"
#include "platform/engine/Object.hpp"
#include "platform/engine/Task.hpp"
#include "ui/base/InstantScreen.hpp"
#include "ui/helpers/ButtonListeners.hpp"

#include <cstdint>
#include <memory>
#include <string>

namespace Engine {
class AddressablePictures;
class Button;
class Image;
class Text;
} // namespace Engine
namespace Settings {
class AdsSettings;
}

namespace UI::Popups {

/// The cross-promotion popup: each showing advertises the next app of the ads settings'
/// `AppsToAd` (from the first again after the last) with its icon, name and a download button
/// that opens its store page (the popup stays open). It can be closed only after a countdown of
/// `SecondsUntilCloseAppAdVisible` seconds of real time, and reports itself as a visible ad while
/// it is on screen (the music mutes). The icon loads by its asset reference while the popup
/// shows; until it has come, or when it can't, the icon is off.
///
/// Authored fields: those of UIScreen, "_closeBtn", "_timeText", "_appIcon" (an Image),
/// "_appNameText", "_downloadBtn". Injected: the AdsSettings and the addressable pictures.
class AppAdsPopup final : public Base::InstantScreen {
    BUSBAY_COMPONENT(AppAdsPopup)
public:
    void LoadFields(const Engine::JsonFields& fields) override;
    void Inject(const Engine::DiContainer& container) override;
    /// Escape and the pad's east button close it only once its close button is there.
    bool OnBack() override;

    /// The entry of `AppsToAd` shown (−1 before the first showing).
    int32_t CurrentGameIndex() const { return _currentGameIndex; }
    const std::string& LinkToOpen() const { return _linkToOpen; }

protected:
    void Awake() override;
    void OnDestroy() override;
    void OnShowStart() override;
    void OnShown() override;
    void OnHidden() override;

private:
    Engine::Coroutine CountdownToClose();
    static Engine::Task<> LoadIcon(Engine::Ref<AppAdsPopup> popup, std::shared_ptr<int> showing,
                                   Engine::AddressablePictures* pictures, std::string reference);

    Engine::Ref<Engine::Button> _closeBtn;
    Engine::Ref<Engine::Text> _timeText;
    Engine::Ref<Engine::Image> _appIcon;
    Engine::Ref<Engine::Text> _appNameText;
    Engine::Ref<Engine::Button> _downloadBtn;
    const Settings::AdsSettings* _adsSettings = nullptr;
    Engine::AddressablePictures* _pictures = nullptr;
    int32_t _seconds = 0;
    Engine::CoroutineHandle _timerCor{};
    int32_t _currentGameIndex = -1;
    std::string _linkToOpen;
    /// The icon reference loaded for the showing on screen, to release when it hides.
    std::string _loadedIcon;
    /// Counts the showings: an icon that arrives after its showing has ended is given back.
    std::shared_ptr<int> _showing = std::make_shared<int>(0);
    Helpers::ButtonListeners _buttons;
};

} // namespace UI::Popups
