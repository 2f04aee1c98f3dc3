/*
 * Watches for achievements that become done and for notices of the preference store, queues both
 * and shows them one at a time on a sliding panel. Update drives it all: it collects new items,
 * advances or hides the one shown, then starts the next. An empty _shown means the panel is free,
 * and Duration depends on _shown, so _shown has to be set before Place is called.
 */
#include "ui/popups/AchievementToast.hpp"

#include "achievements/core/AchievementBase.hpp"
#include "platform/assets/ComponentRegistry.hpp"
#include "platform/assets/LoadContext.hpp"
#include "platform/assets/LocalizedString.hpp"
#include "platform/di/DiContainer.hpp"
#include "platform/engine/GameObject.hpp"
#include "platform/engine/Log.hpp"
#include "platform/engine/Time.hpp"
#include "platform/prefs/PreferenceStore.hpp"
#include "platform/ui/Icons.hpp"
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
    // The defaults are set before the read, so an authored "_noticeIcon" can replace them.
    _noticeIcon.Glyph = Engine::IconCodepoint("warning").value_or(0);
    _noticeIcon.Badge = Engine::ThemeColor(std::string("bad"));
    fields.Read("_noticeIcon", _noticeIcon);
    fields.Read("_noticeSeconds", _noticeSeconds);
    // Written as a negated comparison so that NaN, which fails every ordered comparison, is
    // rejected too.
    if (!(_showSeconds > 0.0f)) {
        fields.Fail("_showSeconds", "a number of seconds above 0");
    }
    if (!(_noticeSeconds > 0.0f)) {
        fields.Fail("_noticeSeconds", "a number of seconds above 0");
    }
    // Sliding in and sliding out must both fit into the shorter of the two showings. With the
    // defaults, 2 * 0.25 = 0.5 is well within 3 seconds.
    if (!(_slideSeconds >= 0.0f) || 2.0f * _slideSeconds > std::min(_showSeconds, _noticeSeconds)) {
        fields.Fail("_slideSeconds",
                    "a number of seconds from 0 to half of _showSeconds and of _noticeSeconds");
    }
}

void AchievementToast::Inject(const Engine::DiContainer& container) {
    _achievements = container.TryResolve<const std::vector<Achievements::Core::AchievementBase*>>();
}

// Records the stages at the start, so that only later changes count as news. The resting height is
// read here, before Place first moves the panel and overwrites the authored position.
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
    // What concerns the player's data goes before the achievements of the same moment (a win
    // that could not be saved and earned an achievement).
    if (Engine::PreferenceStore* prefs = Engine::PreferenceStore::Current()) {
        for (std::string& notice : prefs->TakeNotices()) {
            // An item without achievement or text counts as Empty, so Update would never time it
            // out and its panel could stay open.
            if (!notice.empty()) {
                _waiting.push_back({nullptr, std::move(notice)});
            }
        }
    }
    if (_achievements) {
        // _done follows the achievements by index from Start; the second bound keeps an
        // achievement added later from reading past its end.
        for (std::size_t i = 0; i < _achievements->size() && i < _done.size(); ++i) {
            const Achievements::Core::AchievementBase* achievement = (*_achievements)[i];
            if (!_done[i] && achievement->IsDone()) {
                // Set at once and never cleared, so an achievement is queued only once.
                _done[i] = true;
                _waiting.push_back({achievement, {}});
            }
        }
    }
    if (!_shown.Empty()) {
        // Real time: a win stops the game's clock, and the notice still has to go.
        _elapsed += Engine::Time::UnscaledDeltaTime();
        if (_elapsed >= Duration()) {
            Hide();
        } else {
            Place(_elapsed);
        }
    }
    // Tested after the hiding above rather than as its alternative, so the next item starts in the
    // same frame in which the last one ends.
    if (_shown.Empty() && !_waiting.empty()) {
        ShowNext();
    }
}

void AchievementToast::Hide() {
    _shown = {};
    if (Engine::RectTransform* panel = _panel.Get()) {
        panel->GetGameObject().SetActive(false);
    }
}

// The queue must not be empty, as front and pop_front need an element; Update checks this before
// the call.
void AchievementToast::ShowNext() {
    _shown = std::move(_waiting.front());
    _waiting.pop_front();
    _elapsed = 0.0f;
    const Achievements::Core::AchievementIcon& shownIcon =
        _shown.Achievement ? _shown.Achievement->Icon() : _noticeIcon;
    if (Engine::Text* text = _text.Get()) {
        text->SetText(_shown.Achievement
                          ? Engine::LocalizedString(_label).Text() + " " + _shown.Achievement->Text()
                          : _shown.Text);
    }
    if (!_shown.Achievement) {
        Engine::Log::Info("Shown to the player: " + _shown.Text);
    }
    if (Engine::Image* icon = _icon.Get()) {
        icon->SetIcon(shownIcon.Glyph);
    }
    if (Engine::Image* badge = _iconBadge.Get()) {
        badge->SetThemeColor(shownIcon.Badge);
    }
    if (Engine::RectTransform* panel = _panel.Get()) {
        panel->GetGameObject().SetActive(true);
    }
    // Sets the starting position at once; otherwise the panel would appear where the previous item
    // left it until the next Update.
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
        // The nearer end of the showing decides the position. For 3 seconds with a slide of 0.25,
        // 0.125 seconds gives 0.5, the middle is clamped to 1, and 2.9 seconds gives 0.1 / 0.25 =
        // 0.4 on the way out. A slide of 0 skips the division and keeps the panel at rest.
        shown = std::clamp(std::min(seconds, Duration() - seconds) / _slideSeconds, 0.0f, 1.0f);
    }
    // Quick at first and slow near rest: 0.5 becomes 1 - 0.25 = 0.75.
    float eased = 1.0f - (1.0f - shown) * (1.0f - shown);
    // Its own height and 8 units more put the panel fully past the edge. With height 60 and rest
    // at 20, hidden is -68, and an eased value of 0.75 gives -68 + 88 * 0.75 = -2.
    float hidden = -panel->SizeDelta().y - 8.0f;
    glm::vec2 position = panel->AnchoredPosition();
    position.y = hidden + (_restY - hidden) * eased;
    panel->SetAnchoredPosition(position);
}

REGISTER_COMPONENT(AchievementToast)

} // namespace UI::Popups
