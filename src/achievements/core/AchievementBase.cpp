/*
 * Runs the life of an achievement: loading its authored fields, restoring its saved record,
 * listening for events and writing the record back. Init picks the stage and hands the inner
 * progress text to the derived class, Clear undoes the subscription, and GetData wraps the stage
 * and progress as JSON. The icon codec at the end reads the authored icon.
 */
#include "achievements/core/AchievementBase.hpp"

#include "platform/ui/Icons.hpp"

#include <nlohmann/json.hpp>

namespace Achievements::Core {

std::string AchievementBase::BaseSerializableData::ToJson() const {
    nlohmann::ordered_json record;
    record["Stage"] = static_cast<int>(Stage);
    record["Data"] = Data;
    // The replace handler swaps invalid UTF-8 for a replacement character, where the default would
    // throw and lose the save.
    return record.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::optional<AchievementBase::BaseSerializableData>
AchievementBase::BaseSerializableData::FromJson(const std::string& text) {
    nlohmann::json parsed = nlohmann::json::parse(text, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object()) {
        return std::nullopt;
    }
    auto data = parsed.find("Data");
    if (data == parsed.end() || !data->is_string()) {
        return std::nullopt;
    }
    BaseSerializableData record;
    record.Data = data->get<std::string>();
    if (auto stage = parsed.find("Stage"); stage != parsed.end()) {
        // The range is checked as long long before narrowing to int, so a huge number cannot wrap
        // round into a valid stage.
        if (!stage->is_number_integer() || stage->get<long long>() < 0 || stage->get<long long>() > 3) {
            return std::nullopt;
        }
        record.Stage = static_cast<AchievementBase::Stage>(stage->get<int>());
    }
    return record;
}

void AchievementBase::LoadFields(const Engine::JsonFields& fields) {
    fields.Require("_id", _id);
    if (_id.empty()) {
        fields.Fail("_id", "a non-empty achievement id");
    }
    fields.Read("_text", _text);
    fields.Read("_icon", _icon);
}

// Returns false when the stored text could not be fully used. The achievement still starts and
// listens in that case, from its defaults if Initialize refused the text.
bool AchievementBase::Init(const std::optional<std::string>& data) {
    _doneText.reset();
    if (!data) {
        _currentStage = Stage::_0;
        InitializeDefault();
        Listen();
        return true;
    }
    // Text that is not a JSON object, such as a bare "12", is given whole to Initialize as the
    // progress itself.
    std::string inner = *data;
    bool usable = true;
    if (std::optional<BaseSerializableData> record = BaseSerializableData::FromJson(*data)) {
        _currentStage = record->Stage;
        inner = std::move(record->Data);
    } else if (const nlohmann::json parsed = nlohmann::json::parse(*data, nullptr, false);
               parsed.is_object()) {
        // Meant as a record (no kind's progress text is an object) but not one: a stage out of
        // range, a Data that is not text.
        usable = false;
    }
    // A done achievement neither restores its progress nor listens; its progress text is kept
    // as it was, to be written back unchanged.
    if (IsDone()) {
        _doneText = std::move(inner);
        return true;
    }
    if (!Initialize(inner)) {
        _currentStage = Stage::_0;
        InitializeDefault();
        usable = false;
    }
    Listen();
    return usable;
}

void AchievementBase::Listen() {
    // The flag keeps a repeated Init from subscribing the same handlers twice.
    if (!_listening) {
        SubscribeToEvents();
        _listening = true;
    }
}

void AchievementBase::Clear() {
    if (!IsDone()) {
        OnClear();
    }
    // One that became done during the run still listens (its handlers ignore the events): it
    // stops too, since the events outlive the achievements.
    if (_listening) {
        UnSubscribeFromEvents();
        _listening = false;
    }
}

std::string AchievementBase::GetData() const {
    // The kept text is used only for an achievement restored as done. One that finished during
    // this run has none, so its current progress is written.
    return BaseSerializableData{GetStage(), _doneText && IsDone() ? *_doneText : GetSaveData()}.ToJson();
}

float AchievementBase::GetProgressPercentage() const {
    return IsDone() ? 1.0f : GetProgress();
}

void AchievementBase::Update() {
    if (!IsDone()) {
        OnUpdate();
    }
}

} // namespace Achievements::Core

namespace Engine {

void FieldCodec<Achievements::Core::AchievementIcon>::Decode(const JsonFields& at,
                                                             Achievements::Core::AchievementIcon& out) {
    at.ExpectObject();
    std::string glyph;
    at.Require("glyph", glyph);
    if (std::optional<char32_t> named = IconCodepoint(glyph)) {
        out.Glyph = *named;
    } else {
        std::size_t length = 0;
        char32_t codepoint = DecodeUtf8(glyph, length);
        // The decoded character must use up the whole string, so empty text and text with anything
        // after the first glyph are refused.
        if (length == 0 || length != glyph.size()) {
            at.Fail("glyph", "an icon name (such as \"emoji_events\") or one icon glyph, not \"" +
                                 JsonFields::Excerpt(glyph) + "\"");
        }
        out.Glyph = codepoint;
    }
    at.Read("badge", out.Badge);
}

} // namespace Engine
