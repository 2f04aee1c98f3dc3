/*
 * Keeps a pool of level items and shows one season's levels with them, handing the items in use
 * back before taking them for the new levels. Each item's click leads to ResOnClicked, which moves
 * the select mark and passes the level on through LevelSelected. _activeItems holds what is shown
 * now, while _madeItems also covers idle items, so that OnDestroy can detach from all of them.
 */
#include "ui/menu/SeasonLevelList.hpp"

#include "platform/assets/AssetError.hpp"
#include "platform/assets/ComponentRegistry.hpp"
#include "platform/assets/LoadContext.hpp"
#include "platform/assets/ObjectBuilder.hpp"
#include "platform/engine/GameObject.hpp"
#include "platform/engine/Transform.hpp"
#include "platform/engine/World.hpp"
#include "ui/helpers/ItemPool.hpp"
#include "ui/menu/SeasonLevelListItem.hpp"

#include <string>

namespace UI::Menu {

void SeasonLevelList::LoadFields(const Engine::JsonFields& fields) {
    fields.Require("_itemTemplate", _itemTemplate);
    // The field may be present and still give no template; CreateItem dereferences the pointer
    // without a check, so that case is reported at loading.
    if (!_itemTemplate) {
        fields.Fail("_itemTemplate", "the id of the list item's template");
    }
    fields.Read("_itemParent", _itemParent);
    fields.Read("_enableOnRuntime", _enableOnRuntime);
}

void SeasonLevelList::Awake() {
    for (const Engine::Ref<Engine::GameObject>& object : _enableOnRuntime) {
        if (Engine::GameObject* target = object.Get()) {
            for (const auto& component : target->Components()) {
                // Components that are not Behaviours are passed over, as the cast gives null for
                // them.
                if (auto* behaviour = dynamic_cast<Engine::Behaviour*>(component.get())) {
                    behaviour->SetEnabled(true);
                }
            }
        }
    }
}

void SeasonLevelList::OnDestroy() {
    // Walks the items made rather than the active ones, since idle items in the pool still have
    // this list as a listener. Items already destroyed yield null and are skipped.
    for (const Engine::Ref<SeasonLevelListItem>& made : _madeItems) {
        if (SeasonLevelListItem* item = made.Get()) {
            item->Clicked.Unsubscribe(this, &SeasonLevelList::ResOnClicked);
        }
    }
    _madeItems.clear();
    _activeItems.clear();
    // The items belong to their parent's scene; the pool only forgets them.
    _pool.reset();
}

Engine::Transform& SeasonLevelList::ItemParent() const {
    Engine::Transform* parent = _itemParent.Get();
    return parent ? *parent : GetTransform();
}

SeasonLevelListItem* SeasonLevelList::CreateItem() {
    Engine::GameObject& object = Engine::Instantiate(*_itemTemplate, &ItemParent());
    auto* item = object.GetComponent<SeasonLevelListItem>();
    if (!item) {
        // The copy already stands under the item parent, so it is removed before the throw instead
        // of being left there as a stray object.
        Engine::Destroy(object);
        throw Engine::AssetError(_itemTemplate->File(), "/object/components",
                                 "a SeasonLevelListItem on the template's root object");
    }
    // Subscribing where the item is made, not where it is taken from the pool, keeps it to one
    // subscription however often the item is reused.
    item->Clicked.Subscribe(this, &SeasonLevelList::ResOnClicked);
    _madeItems.emplace_back(item);
    return item;
}

void SeasonLevelList::CreatePool() {
    _pool = Helpers::ItemPool<SeasonLevelListItem>::Make([this] { return CreateItem(); },
                                                         [](SeasonLevelListItem* item) {
                                                             // Takes off a mark left from the item's previous
                                                             // use. Going last among the siblings makes items
                                                             // that pass through here one after another stand in
                                                             // that order.
                                                             item->SetSelected(false);
                                                             item->GetTransform().SetAsLastSibling();
                                                         });
}

// Releasing everything before taking anything lets the same items serve again: after a season of
// five levels, one of three needs no new items and leaves two idle.
void SeasonLevelList::Populate(const std::vector<Data::LevelData*>& levels) {
    if (!_pool) {
        CreatePool();
    }
    for (const Engine::Ref<SeasonLevelListItem>& active : _activeItems) {
        if (SeasonLevelListItem* item = active.Get()) {
            _pool->Release(item);
        }
    }
    _activeItems.clear();
    for (Data::LevelData* level : levels) {
        SeasonLevelListItem* item = _pool->Get();
        // The size is read before the item is added, so the first level gets Item0 and the names
        // match the positions in _activeItems.
        item->GetGameObject().SetName("Item" + std::to_string(_activeItems.size()));
        item->SetData(level);
        _activeItems.emplace_back(item);
    }
}

void SeasonLevelList::ResOnClicked(Data::LevelData* level) {
    for (const Engine::Ref<SeasonLevelListItem>& active : _activeItems) {
        if (SeasonLevelListItem* item = active.Get()) {
            item->SetSelected(item->Level() == level);
        }
    }
    // Raised once the loop is over, so a listener may call Populate, which changes _activeItems,
    // without disturbing the iteration, and it finds the marks already moved.
    LevelSelected.Raise(level);
}

REGISTER_COMPONENT(SeasonLevelList)

} // namespace UI::Menu
