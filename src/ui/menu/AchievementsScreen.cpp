/*
 * Fills a list with one pooled indicator per achievement at each showing, and leads back to the
 * main menu. Awake makes the pool, each showing gives back the indicators of the last one before
 * taking new ones, and OnDestroy drops the pool. The achievements are reached through a pointer to
 * the bound array, which must outlive the screen.
 */
#include "ui/menu/AchievementsScreen.hpp"

#include "achievements/core/AchievementBase.hpp"
#include "platform/assets/AssetError.hpp"
#include "platform/assets/ComponentRegistry.hpp"
#include "platform/assets/LoadContext.hpp"
#include "platform/assets/ObjectBuilder.hpp"
#include "platform/di/DiContainer.hpp"
#include "platform/engine/GameObject.hpp"
#include "platform/engine/Transform.hpp"
#include "platform/engine/World.hpp"
#include "platform/ui/Button.hpp"
#include "ui/UIManager.hpp"
#include "ui/helpers/AchievementIndicator.hpp"
#include "ui/helpers/ItemPool.hpp"
#include "ui/menu/MainMenu.hpp"

#include <string>

namespace UI::Menu {

using Helpers::AchievementIndicator;

void AchievementsScreen::LoadFields(const Engine::JsonFields& fields) {
    InstantScreen::LoadFields(fields);
    fields.Read("_backBtn", _backBtn);
    fields.Require("_indicatorTemplate", _indicatorTemplate);
    // A null template is refused at load because CreateIndicator dereferences the pointer without
    // a check.
    if (!_indicatorTemplate) {
        fields.Fail("_indicatorTemplate", "the id of the achievement indicator's template");
    }
    fields.Read("_indicatorParent", _indicatorParent);
    fields.Read("_enableAtRuntime", _enableAtRuntime);
}

void AchievementsScreen::Inject(const Engine::DiContainer& container) {
    _achievements = container.TryResolve<const std::vector<Achievements::Core::AchievementBase*>>();
    _menu = Engine::Ref<MainMenu>(container.TryResolve<MainMenu>());
}

void AchievementsScreen::Awake() {
    InstantScreen::Awake();
    _pool = Helpers::ItemPool<AchievementIndicator>::Make([this] { return CreateIndicator(); });
    for (const Engine::Ref<Engine::GameObject>& object : _enableAtRuntime) {
        if (Engine::GameObject* target = object.Get()) {
            for (const auto& component : target->Components()) {
                // Only behaviours are switched on; other components and the object's own active
                // state stay as they are.
                if (auto* behaviour = dynamic_cast<Engine::Behaviour*>(component.get())) {
                    behaviour->SetEnabled(true);
                }
            }
        }
    }
    _buttons.Add(_backBtn, [this] { BackPressed(); });
}

void AchievementsScreen::OnDestroy() {
    _buttons.RemoveAll();
    _activeIndicators.clear();
    // The indicators belong to their parent's scene; the pool only forgets them.
    _pool.reset();
    InstantScreen::OnDestroy();
}

Engine::Transform& AchievementsScreen::IndicatorParent() const {
    Engine::Transform* parent = _indicatorParent.Get();
    return parent ? *parent : GetTransform();
}

AchievementIndicator* AchievementsScreen::CreateIndicator() {
    Engine::GameObject& object = Engine::Instantiate(*_indicatorTemplate, &IndicatorParent());
    auto* indicator = object.GetComponent<AchievementIndicator>();
    // The copy is destroyed before the throw, so that a template without the component leaves no
    // stray object under the parent.
    if (!indicator) {
        Engine::Destroy(object);
        throw Engine::AssetError(_indicatorTemplate->File(), "/object/components",
                                 "an AchievementIndicator on the template's root object");
    }
    return indicator;
}

void AchievementsScreen::OnShowStart() {
    // There is a pool only between Awake and OnDestroy.
    if (!_pool) {
        return;
    }
    for (const Engine::Ref<AchievementIndicator>& active : _activeIndicators) {
        // An indicator destroyed since the last showing gives null here and is not put back into
        // the pool.
        if (AchievementIndicator* indicator = active.Get()) {
            _pool->Release(indicator);
        }
    }
    _activeIndicators.clear();
    // Checked after the release above, so that without achievements the list ends up empty rather
    // than stale.
    if (!_achievements) {
        return;
    }
    for (const Achievements::Core::AchievementBase* achievement : *_achievements) {
        AchievementIndicator* indicator = _pool->Get();
        // A reused indicator still has its old place among its siblings; moving each to the end in
        // turn gives the order of the array.
        indicator->GetTransform().SetAsLastSibling();
        // The count is read before this indicator is added, so the first is `Item0` and the third,
        // with two already in use, is `Item2`.
        indicator->GetGameObject().SetName("Item" + std::to_string(_activeIndicators.size()));
        indicator->SetData(*achievement);
        _activeIndicators.emplace_back(indicator);
    }
}

void AchievementsScreen::BackPressed() {
    UIManager* manager = GetUIManager();
    // The manager is asked last, so only when there is a menu to switch to.
    if (MainMenu* menu = _menu.Get();
        manager && menu && manager->TakesPlayerSwitch("back to the main menu")) {
        manager->ShowScreen(*menu);
    }
}

bool AchievementsScreen::OnBack() {
    BackPressed();
    // Back counts as handled even when no switch took place.
    return true;
}

REGISTER_COMPONENT(AchievementsScreen)

} // namespace UI::Menu
