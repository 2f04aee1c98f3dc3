/*
 * Ties two sliders to two shared volume variables. OnShowStart copies the variables to the
 * sliders, and slider movements travel the other way through the ValueChanged handlers. Both
 * directions refresh the percent labels with ShowPercent.
 */
#include "ui/popups/SettingsPopup.hpp"

#include "core/FloatVariable.hpp"
#include "core/VariableInstallId.hpp"
#include "platform/assets/ComponentRegistry.hpp"
#include "platform/assets/LoadContext.hpp"
#include "platform/di/DiContainer.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/Slider.hpp"
#include "platform/ui/Text.hpp"

#include <cmath>

namespace UI::Popups {

using Variables::VariableInstallId;

void SettingsPopup::LoadFields(const Engine::JsonFields& fields) {
    InstantScreen::LoadFields(fields);
    fields.Read("_backBtn", _backBtn);
    fields.Read("_musicSlider", _musicSlider);
    fields.Read("_soundsSlider", _soundsSlider);
    fields.Read("_musicValueText", _musicValueText);
    fields.Read("_soundsValueText", _soundsValueText);
}

void SettingsPopup::Inject(const Engine::DiContainer& container) {
    // Both variables have the same type, so the install id is what tells them apart in the
    // container.
    _musicVolume = &container.Resolve<Variables::FloatVariable>(VariableInstallId::MusicVolume);
    _soundsVolume = &container.Resolve<Variables::FloatVariable>(VariableInstallId::SoundsVolume);
}

void SettingsPopup::Awake() {
    InstantScreen::Awake();
    _buttons.Add(_backBtn, [this] { Hide(); });
    if (Engine::Slider* slider = _musicSlider.Get()) {
        // The handle is kept because OnDestroy needs it to remove this listener, which captures
        // this.
        _musicHandle = slider->ValueChanged.Add([this](float volume) { MusicSliderValChanged(volume); });
    }
    if (Engine::Slider* slider = _soundsSlider.Get()) {
        _soundsHandle = slider->ValueChanged.Add([this](float volume) { SoundsSliderValChanged(volume); });
    }
}

void SettingsPopup::OnDestroy() {
    _buttons.RemoveAll();
    // The slider is a separate object and may already be gone, so the Ref is asked again before
    // its event is touched.
    if (Engine::Slider* slider = _musicSlider.Get()) {
        slider->ValueChanged.Remove(_musicHandle);
    }
    if (Engine::Slider* slider = _soundsSlider.Get()) {
        slider->ValueChanged.Remove(_soundsHandle);
    }
    InstantScreen::OnDestroy();
}

void SettingsPopup::OnShowStart() {
    // Showing the stored volumes is not a change of them: nothing is written back.
    if (Engine::Slider* slider = _musicSlider.Get(); slider && _musicVolume) {
        slider->SetValueWithoutNotify(_musicVolume->Value());
        // The silent set above does not reach MusicSliderValChanged, so the label has to be
        // refreshed here. It takes the slider's own value, so the number agrees with the handle's
        // position.
        ShowPercent(_musicValueText, slider->Value());
    }
    if (Engine::Slider* slider = _soundsSlider.Get(); slider && _soundsVolume) {
        slider->SetValueWithoutNotify(_soundsVolume->Value());
        ShowPercent(_soundsValueText, slider->Value());
    }
}

// Called for each change the slider reports. The variable is written before the label, and the
// label is updated even when no variable is set.
void SettingsPopup::MusicSliderValChanged(float volume) {
    if (_musicVolume) {
        _musicVolume->SetValue(volume);
    }
    ShowPercent(_musicValueText, volume);
}

void SettingsPopup::SoundsSliderValChanged(float volume) {
    if (_soundsVolume) {
        _soundsVolume->SetValue(volume);
    }
    ShowPercent(_soundsValueText, volume);
}

bool SettingsPopup::OnBack() {
    Hide();
    return true;
}

void SettingsPopup::ShowPercent(const Engine::Ref<Engine::Text>& text, float volume) {
    if (Engine::Text* label = text.Get()) {
        // Rounds to the nearest whole percent instead of cutting off: 0.456 shows as 46 %, and an
        // exact half such as 0.125 goes up to 13 %.
        label->SetText(std::to_string(static_cast<int>(std::lround(volume * 100.0f))) + " %");
    }
}

REGISTER_COMPONENT(SettingsPopup)

} // namespace UI::Popups
