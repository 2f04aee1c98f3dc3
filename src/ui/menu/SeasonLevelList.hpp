#pragma once

#include "core/Event.hpp"
#include "platform/engine/Behaviour.hpp"
#include "platform/engine/Object.hpp"
#include "platform/ui/ObjectPool.hpp"

#include <cstddef>
#include <memory>
#include <vector>

namespace Engine {
class GameObject;
class ObjectTemplate;
class Transform;
} // namespace Engine
namespace Data {
class LevelData;
} // namespace Data

namespace UI::Menu {

class SeasonLevelListItem;

/// The list of a season's levels, one item per level, made from an item template and kept for
/// reuse: filling the list again hands back the items in use and takes them anew, so the list
/// makes only as many items as the longest season it has shown. Items stand under the item
/// parent in level order and are named `Item0`, `Item1`, … (an item taken again is renamed),
/// which is how scripts click them; an item handed back is inactive and named `KeptItem`.
/// The items live under the item parent, which must outlive the list. Clicking an item marks it (and only it)
/// with its select frame and raises `LevelSelected`.
///
/// Authored fields: "_itemTemplate" (id of the item's object template, which carries a
/// SeasonLevelListItem on its root; required), "_itemParent" (path of the object the items go
/// under; the list's own object when left out), "_enableOnRuntime" (paths of objects whose
/// behaviours are all switched on when the list is created).
class SeasonLevelList final : public Engine::Behaviour {
    BUSBAY_COMPONENT(SeasonLevelList)
public:
    void LoadFields(const Engine::JsonFields& fields) override;

    /// Shows `levels`, in order, with their records; no item is selected afterwards.
    void Populate(const std::vector<Data::LevelData*>& levels);
    /// The items in use, in level order.
    const std::vector<Engine::Ref<SeasonLevelListItem>>& ActiveItems() const { return _activeItems; }

    /// Every item's click: marks the items showing `level`, unmarks the others, then raises
    /// `LevelSelected`.
    void ResOnClicked(Data::LevelData* level);

    /// Raised with the level of the item clicked.
    Core::Event<Data::LevelData*> LevelSelected;

protected:
    /// Switches on the behaviours of the objects to enable at creation.
    void Awake() override;
    void OnDestroy() override;

private:
    void CreatePool();
    SeasonLevelListItem* CreateItem();
    Engine::Transform& ItemParent() const;

    const Engine::ObjectTemplate* _itemTemplate = nullptr;
    Engine::Ref<Engine::Transform> _itemParent;
    std::vector<Engine::Ref<Engine::GameObject>> _enableOnRuntime;
    std::unique_ptr<Engine::ObjectPool<SeasonLevelListItem>> _pool;
    std::vector<Engine::Ref<SeasonLevelListItem>> _activeItems;
    /// Every item made, to stop listening to it when the list goes first.
    std::vector<Engine::Ref<SeasonLevelListItem>> _madeItems;
};

} // namespace UI::Menu
