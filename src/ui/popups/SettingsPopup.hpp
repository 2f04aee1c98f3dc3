#pragma once

#include "platform/engine/Object.hpp"
#include "ui/base/InstantScreen.hpp"
#include "ui/helpers/ButtonListeners.hpp"

namespace Engine {
class Button;
class Slider;
class Text;
} // namespace Engine
namespace Variables {
class FloatVariable;
} // namespace Variables

namespace UI::Popups {

/// The music and sound volume sliders, over the menu. Each time it opens the sliders show the
/// two volumes as they are; every movement of a slider sets its volume variable at once (the
/// user settings manager stores it and applies it to the mixer), with no confirm or cancel. The
/// back button and back (Escape, the pad's east button) close it. Keys and the pad move a
/// focused slider with left and right.
///
/// Authored fields: those of UIScreen, "_backBtn" (a Button), "_musicSlider", "_soundsSlider"
/// (Sliders, 0..1), and optionally "_musicValueText", "_soundsValueText" (Texts that show the
/// volume in percent). Injected: the `MusicVolume` and `SoundsVolume` float variables.
class SettingsPopup final : public Base::InstantScreen {
    BUSBAY_COMPONENT(SettingsPopup)
public:
    void LoadFields(const Engine::JsonFields& fields) override;
    void Inject(const Engine::DiContainer& container) override;

    void MusicSliderValChanged(float volume);
    void SoundsSliderValChanged(float volume);

    bool OnBack() override;

protected:
    void Awake() override;
    void OnDestroy() override;
    void OnShowStart() override;

private:
    void ShowPercent(const Engine::Ref<Engine::Text>& text, float volume);

    Engine::Ref<Engine::Button> _backBtn;
    Engine::Ref<Engine::Slider> _musicSlider;
    Engine::Ref<Engine::Slider> _soundsSlider;
    Engine::Ref<Engine::Text> _musicValueText;
    Engine::Ref<Engine::Text> _soundsValueText;
    Variables::FloatVariable* _musicVolume = nullptr;
    Variables::FloatVariable* _soundsVolume = nullptr;
    Helpers::ButtonListeners _buttons;
    int _musicHandle = -1;
    int _soundsHandle = -1;
};

} // namespace UI::Popups
