#pragma once

#include "platform/engine/Object.hpp"
#include "platform/ui/ObjectPool.hpp"
#include "ui/base/InstantScreen.hpp"
#include "ui/helpers/ButtonListeners.hpp"

#include <cstddef>
#include <memory>
#include <vector>

namespace Engine {
class Button;
class GameObject;
class ObjectTemplate;
class Transform;
} // namespace Engine
namespace Achievements::Core {
class AchievementBase;
} // namespace Achievements::Core
namespace UI::Helpers {
class AchievementIndicator;
} // namespace UI::Helpers

namespace UI::Menu {

class MainMenu;

/// Lists every achievement, one indicator each in the order of the achievements array, as they
/// stand when the screen begins to show (the list is not redrawn while it is open). Indicators
/// are copies of a template kept for reuse across showings; those in use are named `Item0`,
/// `Item1`, … under the indicator parent, one handed back is inactive and named `KeptItem`.
/// The back button (and back) return to the main menu. Only reads the achievements.
///
/// Authored fields: those of UIScreen, "_backBtn" (path of a Button), "_indicatorTemplate" (id
/// of the indicator's object template, an AchievementIndicator on its root; required),
/// "_indicatorParent" (path of the object the indicators go under; the screen's own object
/// when left out), "_enableAtRuntime" (paths of objects whose behaviours are switched on when
/// the screen is created). Injected: the achievements
/// (`std::vector<Achievements::Core::AchievementBase*>`) and the main menu, when bound.
class AchievementsScreen final : public Base::InstantScreen {
    BUSBAY_COMPONENT(AchievementsScreen)
public:
    void LoadFields(const Engine::JsonFields& fields) override;
    void Inject(const Engine::DiContainer& container) override;

    /// Back to the main menu.
    void BackPressed();
    bool OnBack() override;

    /// The indicators in use, in achievement order.
    const std::vector<Engine::Ref<Helpers::AchievementIndicator>>& ActiveIndicators() const {
        return _activeIndicators;
    }

protected:
    /// Makes the pool, switches on what is to be enabled, listens to the back button.
    void Awake() override;
    void OnDestroy() override;
    /// Lists the achievements again.
    void OnShowStart() override;

private:
    Helpers::AchievementIndicator* CreateIndicator();
    Engine::Transform& IndicatorParent() const;

    Engine::Ref<Engine::Button> _backBtn;
    const Engine::ObjectTemplate* _indicatorTemplate = nullptr;
    Engine::Ref<Engine::Transform> _indicatorParent;
    std::vector<Engine::Ref<Engine::GameObject>> _enableAtRuntime;
    const std::vector<Achievements::Core::AchievementBase*>* _achievements = nullptr;
    Engine::Ref<MainMenu> _menu;
    std::unique_ptr<Engine::ObjectPool<Helpers::AchievementIndicator>> _pool;
    std::vector<Engine::Ref<Helpers::AchievementIndicator>> _activeIndicators;
    Helpers::ButtonListeners _buttons;
};

} // namespace UI::Menu
