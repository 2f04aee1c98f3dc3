#include "platform/assets/InstantiateTemplate.hpp"

#include "platform/assets/ObjectBuilder.hpp"
#include "platform/di/DiContainer.hpp"
#include "platform/engine/Component.hpp"
#include "platform/engine/World.hpp"

namespace Engine {

GameObject& InstantiateTemplate(const DiContainer& container, const ObjectTemplate& objectTemplate,
                                Transform* parent) {
    std::function<void(Component&)> injector = [&container](Component& c) { c.Inject(container); };
    return ObjectBuilder::Instantiate(World::Current(), objectTemplate, AssetDatabase::Current(), parent,
                                      &injector);
}

} // namespace Engine
