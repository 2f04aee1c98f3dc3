#pragma once

#include "achievements/core/AchievementBase.hpp"
#include "platform/engine/Behaviour.hpp"
#include "platform/engine/Object.hpp"

#include <deque>
#include <string>
#include <vector>

namespace Engine {
class Image;
class RectTransform;
class Text;
} // namespace Engine

namespace UI::Popups {

/// A small notice that slides in at the top of the screen when an achievement becomes done
/// during play ("Achievement earned: …" with its icon), stays for `_showSeconds` of real time in
/// all (the game may be stopped meanwhile) and slides out again; one at a time, the others wait
/// their turn in the order they were earned. It is drawn over every screen, takes no input and
/// pauses nothing. It only reads the achievements' stages: one done already when the toast
/// starts is never announced.
///
/// It tells the player about their data the same way: every notice of the preference store
/// (Engine::PreferenceStore::TakeNotices: a record that could not be written, a file that could
/// not be read) is shown in turn with the achievements (before those of the same moment), with
/// its own icon, for `_noticeSeconds`, and logged once as it is shown.
///
/// Authored fields: "_panel" (path of the object that slides; hidden while nothing is
/// announced; its anchored y is where it rests, and it starts and ends out of sight above the
/// top), "_icon", "_iconBadge" (paths of Images), "_text" (path of a Text), "_label" (the
/// localization key of the words before the achievement's text), "_showSeconds" (default 3),
/// "_slideSeconds" (default 0.25), "_noticeIcon" (the icon of a data notice, as an
/// achievement's: default `{"glyph":"warning","badge":"bad"}`), "_noticeSeconds" (default 6).
/// Injected: the achievements (`std::vector<Achievements::Core::AchievementBase*>`), when
/// bound.
class AchievementToast final : public Engine::Behaviour {
    BUSBAY_COMPONENT(AchievementToast)
public:
    void LoadFields(const Engine::JsonFields& fields) override;
    void Inject(const Engine::DiContainer& container) override;

    /// The achievement being announced, or null (also while a data notice is shown).
    const Achievements::Core::AchievementBase* Shown() const { return _shown.Achievement; }
    /// The data notice being shown, or empty.
    const std::string& ShownNotice() const { return _shown.Text; }
    /// Achievements earned and data notices not shown yet.
    std::size_t Waiting() const { return _waiting.size(); }

protected:
    void Start() override;
    void Update() override;

private:
    /// What is shown: an achievement, or the text of a data notice.
    struct Item {
        const Achievements::Core::AchievementBase* Achievement = nullptr;
        std::string Text;
        bool Empty() const { return !Achievement && Text.empty(); }
    };

    void ShowNext();
    void Hide();
    void Place(float seconds);
    float Duration() const { return _shown.Achievement ? _showSeconds : _noticeSeconds; }

    Engine::Ref<Engine::RectTransform> _panel;
    Engine::Ref<Engine::Image> _icon;
    Engine::Ref<Engine::Image> _iconBadge;
    Engine::Ref<Engine::Text> _text;
    std::string _label = "ui.achievementEarned";
    float _showSeconds = 3.0f;
    float _slideSeconds = 0.25f;
    Achievements::Core::AchievementIcon _noticeIcon;
    float _noticeSeconds = 6.0f;
    const std::vector<Achievements::Core::AchievementBase*>* _achievements = nullptr;
    /// Which achievements were done when last looked at, by array position.
    std::vector<bool> _done;
    std::deque<Item> _waiting;
    Item _shown;
    float _elapsed = 0.0f;
    float _restY = 0.0f;
};

} // namespace UI::Popups
