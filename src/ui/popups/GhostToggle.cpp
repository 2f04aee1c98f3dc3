/*
 * Keeps an on/off switch in step with the ghost setting. The setting lives in GhostSettings and
 * not here: OnEnable and the click both read it there, and both draw the result through Show.
 */
#include "ui/popups/GhostToggle.hpp"

#include "gameplay/ghost/GhostSettings.hpp"
#include "platform/assets/ComponentRegistry.hpp"
#include "platform/assets/LoadContext.hpp"
#include "platform/assets/LocalizedString.hpp"
#include "platform/engine/GameObject.hpp"
#include "platform/engine/Log.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/Text.hpp"

namespace UI::Popups {

using Gameplay::Ghost::GhostSettings;

void GhostToggle::LoadFields(const Engine::JsonFields& fields) {
    // Unlike the state text, the track is only read and not required, and Show tests both before
    // use.
    fields.Require("_stateText", _stateText);
    fields.Read("_track", _track);
}

void GhostToggle::Awake() {
    _buttons.Add(Engine::Ref<Engine::Button>(GetGameObject().GetComponent<Engine::Button>()), [this] {
        // The new state comes from the stored setting, not from what the switch displays, so a
        // click flips the real value.
        const bool on = !GhostSettings::Enabled();
        GhostSettings::SetEnabled(on);
        Engine::Log::Info(std::string("Settings: the ghost of the best run is ") + (on ? "on" : "off"));
        Show(on);
    });
}

void GhostToggle::OnEnable() {
    Show(GhostSettings::Enabled());
}

void GhostToggle::OnDestroy() {
    // The click listener captures this, so it must not outlive the component.
    _buttons.RemoveAll();
}

void GhostToggle::Show(bool on) {
    if (Engine::Text* text = _stateText.Get()) {
        text->SetKey(Engine::LocalizedString(on ? "ui.on" : "ui.off"));
        text->SetColor(Engine::ThemeColor(std::string(on ? "onAccent" : "text")));
    }
    if (Engine::Image* track = _track.Get()) {
        track->SetThemeColor(Engine::ThemeColor(std::string(on ? "accent" : "panelRaised")));
    }
}

REGISTER_COMPONENT(GhostToggle)

} // namespace UI::Popups
