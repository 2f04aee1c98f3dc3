#pragma once

#include "platform/engine/Behaviour.hpp"
#include "platform/engine/Object.hpp"
#include "ui/helpers/ButtonListeners.hpp"

namespace Engine {
class Image;
class Text;
} // namespace Engine

namespace UI::Popups {

/// The settings popup's "ghost" switch: on the Button that turns the ghost of the best run on and
/// off (Gameplay::Ghost::GhostSettings, kept in the preferences at once). Each time it is shown it
/// reads the setting; a click flips it. On, the switch is filled with the accent and reads "On";
/// off, it is plain and reads "Off".
///
/// Authored fields: "_stateText" (a Text, required: the switch's word), "_track" (an Image,
/// optional: the switch's fill).
class GhostToggle final : public Engine::Behaviour {
    BUSBAY_COMPONENT(GhostToggle)
public:
    void LoadFields(const Engine::JsonFields& fields) override;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDestroy() override;

private:
    void Show(bool on);

    Engine::Ref<Engine::Text> _stateText;
    Engine::Ref<Engine::Image> _track;
    Helpers::ButtonListeners _buttons;
};

} // namespace UI::Popups
