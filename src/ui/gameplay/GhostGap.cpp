/*
 * Shows a new gap to the ghost for a few seconds of play. Update polls the service's last gap and
 * compares its serial with the one last seen; a difference opens the panel and sets the time left,
 * and later frames run that down and close the panel. Awake and the level start take over the
 * current serial, so a gap that already exists is not shown as new.
 */
#include "ui/gameplay/GhostGap.hpp"

#include "core/EventManager.hpp"
#include "gameplay/ghost/GhostService.hpp"
#include "platform/assets/ComponentRegistry.hpp"
#include "platform/assets/LoadContext.hpp"
#include "platform/di/DiContainer.hpp"
#include "platform/engine/GameObject.hpp"
#include "platform/engine/Time.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/Text.hpp"

namespace UI::Gameplay {

using Core::EventManager;

void GhostGap::LoadFields(const Engine::JsonFields& fields) {
    fields.Require("_panel", _panel);
    fields.Require("_text", _text);
    fields.Read("_badge", _badge);
}

void GhostGap::Inject(const Engine::DiContainer& container) {
    _ghosts = container.TryResolve<::Gameplay::Ghost::GhostService>();
}

void GhostGap::Awake() {
    EventManager::Gameplay::LevelStarted.Subscribe(this, &GhostGap::GameplayOnLevelStarted);
    if (_ghosts) {
        // Gaps of an earlier level are not this one's.
        _shownSerial = _ghosts->LastGap().Serial;
    }
    if (Engine::GameObject* panel = _panel.Get()) {
        panel->SetActive(false);
    }
}

void GhostGap::OnDestroy() {
    EventManager::Gameplay::LevelStarted.Unsubscribe(this, &GhostGap::GameplayOnLevelStarted);
}

void GhostGap::GameplayOnLevelStarted() {
    _left = 0.0f;
    if (_ghosts) {
        _shownSerial = _ghosts->LastGap().Serial;
    }
    if (Engine::GameObject* panel = _panel.Get()) {
        panel->SetActive(false);
    }
}

void GhostGap::Update() {
    Engine::GameObject* panel = _panel.Get();
    if (!_ghosts || !panel) {
        return;
    }
    const auto& gap = _ghosts->LastGap();
    if (gap.Serial != _shownSerial) {
        _shownSerial = gap.Serial;
        _left = SHOW_SECONDS;
        const std::string text = ::Gameplay::Ghost::GhostService::GapText(gap.Seconds);
        // Searching backwards from position 0 tests only the start of the text. The sign looked
        // for is U+2212, not the ASCII hyphen: "−1.2 s" gives "good", "+0.4 s" gives "bad".
        const bool ahead = text.rfind("\u2212", 0) == 0;
        if (Engine::Text* label = _text.Get()) {
            label->SetText(text);
        }
        if (Engine::Image* badge = _badge.Get()) {
            badge->SetThemeColor(Engine::ThemeColor(std::string(ahead ? "good" : "bad")));
        }
        panel->SetActive(true);
        // The frame that opens the panel takes nothing off its time; the countdown begins with the
        // next one.
        return;
    }
    if (_left > 0.0f) {
        _left -= Engine::Time::DeltaTime();
        if (_left <= 0.0f) {
            panel->SetActive(false);
        }
    }
}

REGISTER_COMPONENT(GhostGap)

} // namespace UI::Gameplay
