#pragma once

#include "platform/assets/AssetRegistry.hpp"
#include "platform/assets/LocalizedString.hpp"
#include "platform/ui/UiTheme.hpp"

#include <optional>
#include <string>

namespace Achievements::Core {

/// How an achievement looks in lists and toasts: a Material Icons glyph drawn on a round badge.
/// Authored as `{"glyph": "emoji_events", "badge": "accent"}` (an icon name or the glyph itself;
/// a theme colour's name or a colour).
struct AchievementIcon {
    char32_t Glyph = 0;
    Engine::ThemeColor Badge{std::string("accent")};
};

/// One achievement of the game: an identity, a localized text, an icon and a kind (a subclass)
/// that decides what is counted. Authored as a data asset, shared for the run; its progress is
/// run-time state, restored by the achievement manager at start-up (`Init`) and written back at
/// its disposal (`GetData`). Only stage `_3` counts as done; the game sets only `_0` and `_3`.
/// Main thread only.
///
/// Authored fields: "_id" (required, unique among the achievements: the identity in the saved
/// list), "_text" (a localization key), "_icon" (see AchievementIcon).
class AchievementBase : public Engine::Asset {
public:
    static constexpr const char* TYPE_NAME = "AchievementBase";

    /// Stored as its integer value.
    enum class Stage : int { _0 = 0, _1 = 1, _2 = 2, _3 = 3 };

    /// The per-achievement saved record: the stage and the kind's own save text, as the
    /// compact JSON object `{"Stage":N,"Data":"..."}`.
    struct BaseSerializableData {
        AchievementBase::Stage Stage = AchievementBase::Stage::_0;
        std::string Data;

        std::string ToJson() const;
        /// The record `text` holds, or nullopt when it is not such a record (not JSON, not an
        /// object, no string `Data`, or a `Stage` that is not 0..3).
        static std::optional<BaseSerializableData> FromJson(const std::string& text);
    };

    void LoadFields(const Engine::JsonFields& fields) override;

    virtual std::string GetId() const { return _id; }
    virtual Stage GetStage() const { return _currentStage; }

    /// Restores the achievement from its saved text (nullopt when nothing is saved) and makes it
    /// listen, unless it was saved done. Errors of the kind's `Initialize` reach the caller.
    /// False when a saved text was given that could not be restored (a record with a stage out of
    /// range, a progress text the kind does not read): the achievement then starts over.
    bool Init(const std::optional<std::string>& data);
    /// Puts the achievement away: stops it listening, also when it became done during the run.
    void Clear();
    /// The saved text: the compact JSON of BaseSerializableData. One restored done keeps the
    /// progress text it was saved with.
    std::string GetData() const;
    /// 1 for a done achievement, otherwise the kind's progress (0..1).
    float GetProgressPercentage() const;
    /// One frame's work, only while in progress (called by the manager's Tick).
    void Update();

    bool IsDone() const { return GetStage() == Stage::_3; }
    /// The text in the current language.
    std::string Text() const { return _text.Text(); }
    const AchievementIcon& Icon() const { return _icon; }

protected:
    /// Restores the kind's progress from its save text; false when the text is unusable.
    virtual bool Initialize(const std::string& data) = 0;
    /// Sets the kind's progress to its starting value.
    virtual void InitializeDefault() = 0;
    virtual void OnClear() {}
    /// The kind's progress, 0..1.
    virtual float GetProgress() const = 0;
    /// The kind's progress as text.
    virtual std::string GetSaveData() const = 0;
    virtual void SubscribeToEvents() {}
    virtual void UnSubscribeFromEvents() {}
    virtual void OnUpdate() {}

    void SetStage(Stage stage) { _currentStage = stage; }

private:
    /// SubscribeToEvents once, until Clear.
    void Listen();

    std::string _id;
    Engine::LocalizedString _text;
    AchievementIcon _icon;
    Stage _currentStage = Stage::_0;
    bool _listening = false;
    /// The progress text of an achievement restored done, which is not restored into the kind.
    std::optional<std::string> _doneText;
};

} // namespace Achievements::Core

namespace Engine {
template <>
struct FieldCodec<Achievements::Core::AchievementIcon> {
    static void Decode(const JsonFields& at, Achievements::Core::AchievementIcon& out);
};
} // namespace Engine
