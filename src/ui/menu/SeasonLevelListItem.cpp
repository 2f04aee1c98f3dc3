/*
 * Shows one level's name, stars and times, and reports clicks together with that level. SetData
 * may be called again with another level, so it rewrites each part that is present. Presses of the
 * item's Button and clicks made in code both go through InvokeClick.
 */
#include "ui/menu/SeasonLevelListItem.hpp"

#include "platform/assets/ComponentRegistry.hpp"
#include "platform/assets/LoadContext.hpp"
#include "platform/engine/GameObject.hpp"
#include "platform/engine/Transform.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/Text.hpp"
#include "progress/LevelData.hpp"

#include <cstdio>

namespace UI::Menu {

void SeasonLevelListItem::LoadFields(const Engine::JsonFields& fields) {
    fields.Read("_nameText", _nameText);
    fields.Read("_stars", _stars);
    fields.Read("_timeText", _timeText);
    fields.Read("_parText", _parText);
    fields.Read("_selectFrame", _selectFrame);
}

void SeasonLevelListItem::Awake() {
    if (Engine::Image* frame = _selectFrame.Get()) {
        frame->GetTransform().SetAsLastSibling();
    }
    // The Button is looked up on the item's own object rather than authored; without one the item
    // still answers InvokeClick. The handle is kept because OnDestroy needs it to remove this
    // callback, which captures this.
    if (Engine::Button* button = GetGameObject().GetComponent<Engine::Button>()) {
        _button = Engine::Ref<Engine::Button>(button);
        _clickHandle = button->Clicked.Add([this] { InvokeClick(); });
    }
}

void SeasonLevelListItem::OnDestroy() {
    if (Engine::Button* button = _button.Get()) {
        button->Clicked.Remove(_clickHandle);
    }
    _button.Reset();
}

// The level must not be null, since its stars are read whatever parts are present.
void SeasonLevelListItem::SetData(Data::LevelData* level) {
    _level = level;
    if (Engine::Text* text = _nameText.Get()) {
        text->SetText(level->Name());
    }
    int stars = level->GetRecordedStars();
    for (size_t i = 0; i < _stars.size(); ++i) {
        if (Engine::Image* star = _stars[i].Get()) {
            // With two recorded stars and three images, images 0 and 1 are enabled and image 2 is
            // disabled. Comparing as int keeps a negative count from turning into a huge unsigned
            // one.
            star->SetEnabled(static_cast<int>(i) < stars);
        }
    }
    if (Engine::Text* text = _timeText.Get()) {
        text->SetText(FormatBestTime(level->GetBestTime()));
    }
    if (Engine::Text* text = _parText.Get()) {
        text->SetText(FormatParTime(level->ParTime()));
    }
}

void SeasonLevelListItem::SetSelected(bool selected) {
    if (Engine::Image* frame = _selectFrame.Get()) {
        frame->SetEnabled(selected);
    }
}

void SeasonLevelListItem::InvokeClick() {
    if (_level) {
        Clicked.Raise(_level);
    }
}

std::string SeasonLevelListItem::FormatBestTime(int seconds) {
    if (seconds <= 0) {
        return "--/--";
    }
    char text[32];
    // 75 seconds gives 75 / 60 = 1 and 75 % 60 = 15, so "01:15". The width of two is a minimum, so
    // longer minutes are not cut; even the largest int has only eight digits of minutes and fits
    // the buffer.
    std::snprintf(text, sizeof text, "%02d:%02d", seconds / 60, seconds % 60);
    return text;
}

std::string SeasonLevelListItem::FormatParTime(int seconds) {
    if (seconds <= 0) {
        // The empty text also clears the par time of a level this item showed before.
        return "";
    }
    char text[32];
    // Minutes are not padded here, unlike in the best time: 725 seconds gives 12 and 5, so "par
    // 12:05".
    std::snprintf(text, sizeof text, "par %d:%02d", seconds / 60, seconds % 60);
    return text;
}

REGISTER_COMPONENT(SeasonLevelListItem)

} // namespace UI::Menu
