#pragma once

#include "platform/engine/Behaviour.hpp"
#include "platform/engine/Object.hpp"
#include "platform/ui/UiTheme.hpp"

namespace Engine {
class GameObject;
class Image;
class Text;
} // namespace Engine
namespace Achievements::Core {
class AchievementBase;
} // namespace Achievements::Core

namespace UI::Helpers {

/// One achievement in the achievements list: its text, its icon on its badge, and a bar that
/// fills with its progress, in the achieved colour once it is done; the progress text shows while
/// it is in progress, the achieved text once it is done. Only reads the achievement.
///
/// Authored fields: "_nameText" (path of a Text), "_icon" (path of the Image drawing the glyph),
/// "_iconBadge" (path of the Image behind it, coloured with the achievement's badge; optional),
/// "_progressText", "_achievedText" (paths of objects), "_progressFiller" (path of an Image),
/// "_normalFillerColor", "_achievedFillerColor" (colours or theme colour names).
class AchievementIndicator final : public Engine::Behaviour {
    BUSBAY_COMPONENT(AchievementIndicator)
public:
    void LoadFields(const Engine::JsonFields& fields) override;

    /// Shows `achievement` as it stands now.
    void SetData(const Achievements::Core::AchievementBase& achievement);

private:
    Engine::Ref<Engine::Text> _nameText;
    Engine::Ref<Engine::Image> _icon;
    Engine::Ref<Engine::Image> _iconBadge;
    Engine::Ref<Engine::GameObject> _progressText;
    Engine::Ref<Engine::GameObject> _achievedText;
    Engine::Ref<Engine::Image> _progressFiller;
    Engine::ThemeColor _normalFillerColor{std::string("accent")};
    Engine::ThemeColor _achievedFillerColor{std::string("good")};
};

} // namespace UI::Helpers
