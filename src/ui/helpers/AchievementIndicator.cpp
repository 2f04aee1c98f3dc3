/*
 * Copies the state of one achievement into the widgets of a list entry. `SetData` does it in a
 * single pass and keeps no reference to the achievement, so later progress appears only after
 * another call. A widget whose reference is empty is skipped and the others are still filled in.
 */
#include "ui/helpers/AchievementIndicator.hpp"

#include "achievements/core/AchievementBase.hpp"
#include "platform/assets/ComponentRegistry.hpp"
#include "platform/assets/LoadContext.hpp"
#include "platform/engine/GameObject.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/Text.hpp"

namespace UI::Helpers {

void AchievementIndicator::LoadFields(const Engine::JsonFields& fields) {
    fields.Read("_nameText", _nameText);
    fields.Read("_icon", _icon);
    fields.Read("_iconBadge", _iconBadge);
    fields.Read("_progressText", _progressText);
    fields.Read("_achievedText", _achievedText);
    fields.Read("_progressFiller", _progressFiller);
    fields.Read("_normalFillerColor", _normalFillerColor);
    fields.Read("_achievedFillerColor", _achievedFillerColor);
}

void AchievementIndicator::SetData(const Achievements::Core::AchievementBase& achievement) {
    // Read once, so that both texts and the bar's colour agree.
    const bool done = achievement.IsDone();
    if (Engine::Text* text = _nameText.Get()) {
        text->SetText(achievement.Text());
    }
    if (Engine::Image* icon = _icon.Get()) {
        icon->SetIcon(achievement.Icon().Glyph);
    }
    if (Engine::Image* badge = _iconBadge.Get()) {
        badge->SetThemeColor(achievement.Icon().Badge);
    }
    // Both objects are set on every call, so an entry reused for another achievement leaves no
    // stale text showing.
    if (Engine::GameObject* progress = _progressText.Get()) {
        progress->SetActive(!done);
    }
    if (Engine::GameObject* achieved = _achievedText.Get()) {
        achieved->SetActive(done);
    }
    if (Engine::Image* filler = _progressFiller.Get()) {
        // The colour follows the done flag, not the fill amount.
        filler->SetThemeColor(done ? _achievedFillerColor : _normalFillerColor);
        filler->SetFillAmount(achievement.GetProgressPercentage());
    }
}

REGISTER_COMPONENT(AchievementIndicator)

} // namespace UI::Helpers
