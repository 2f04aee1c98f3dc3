#include "ui/popups/AchievementToast.hpp"

#include "achievements/core/AchievementBase.hpp"
#include "platform/assets/ComponentRegistry.hpp"
#include "platform/assets/LoadContext.hpp"
#include "platform/assets/LocalizedString.hpp"
#include "platform/di/DiContainer.hpp"
#include "platform/engine/GameObject.hpp"
#include "platform/engine/Time.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/RectTransform.hpp"
#include "platform/ui/Text.hpp"

#include <algorithm>

namespace UI::Popups {

void AchievementToast::LoadFields(const Engine::JsonFields& fields) {
    fields.Require("_panel", _panel);
    fields.Read("_icon", _icon);
    fields.Read("_iconBadge", _iconBadge);
    fields.Read("_text", _text);
    fields.Read("_label", _label);
    fields.Read("_showSeconds", _showSeconds);
    fields.Read("_slideSeconds", _slideSeconds);
    if (!(_showSeconds > 0.0f)) {
        fields.Fail("_showSeconds", "a number of seconds above 0");
    }
    if (!(_slideSeconds >= 0.0f) || 2.0f * _slideSeconds > _showSeconds) {
        fields.Fail("_slideSeconds", "a number of seconds from 0 to half of _showSeconds");
    }
}

void AchievementToast::Inject(const Engine::DiContainer& container) {
    _achievements = container.TryResolve<const std::vector<Achievements::Core::AchievementBase*>>();
}

void AchievementToast::Start() {
    if (_achievements) {
        for (const Achievements::Core::AchievementBase* achievement : *_achievements) {
            _done.push_back(achievement->IsDone());
        }
    }
    if (Engine::RectTransform* panel = _panel.Get()) {
        _restY = panel->AnchoredPosition().y;
        panel->GetGameObject().SetActive(false);
    }
}

void AchievementToast::Update() {
    if (_achievements) {
        for (std::size_t i = 0; i < _achievements->size() && i < _done.size(); ++i) {
            const Achievements::Core::AchievementBase* achievement = (*_achievements)[i];
            if (!_done[i] && achievement->IsDone()) {
                _done[i] = true;
                _waiting.push_back(achievement);
            }
        }
    }
    if (_shown) {
        // Real time: a win stops the game's clock, and the notice still has to go.
        _elapsed += Engine::Time::UnscaledDeltaTime();
        if (_elapsed >= _showSeconds) {
            _shown = nullptr;
            if (Engine::RectTransform* panel = _panel.Get()) {
                panel->GetGameObject().SetActive(false);
            }
        } else {
            Place(_elapsed);
        }
    }
    if (!_shown && !_waiting.empty()) {
        ShowNext();
    }
}

void AchievementToast::ShowNext() {
    _shown = _waiting.front();
    _waiting.pop_front();
    _elapsed = 0.0f;
    if (Engine::Text* text = _text.Get()) {
        text->SetText(Engine::LocalizedString(_label).Text() + " " + _shown->Text());
    }
    if (Engine::Image* icon = _icon.Get()) {
        icon->SetIcon(_shown->Icon().Glyph);
    }
    if (Engine::Image* badge = _iconBadge.Get()) {
        badge->SetThemeColor(_shown->Icon().Badge);
    }
    if (Engine::RectTransform* panel = _panel.Get()) {
        panel->GetGameObject().SetActive(true);
    }
    Place(0.0f);
}

void AchievementToast::Place(float seconds) {
    Engine::RectTransform* panel = _panel.Get();
    if (!panel) {
        return;
    }
    // 0 out of sight above the top edge, 1 at rest; eased so it settles rather than stops.
    float shown = 1.0f;
    if (_slideSeconds > 0.0f) {
        shown = std::clamp(std::min(seconds, _showSeconds - seconds) / _slideSeconds, 0.0f, 1.0f);
    }
    float eased = 1.0f - (1.0f - shown) * (1.0f - shown);
    float hidden = -panel->SizeDelta().y - 8.0f;
    glm::vec2 position = panel->AnchoredPosition();
    position.y = hidden + (_restY - hidden) * eased;
    panel->SetAnchoredPosition(position);
}

REGISTER_COMPONENT(AchievementToast)

} // namespace UI::Popups
