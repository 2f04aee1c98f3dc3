/*
 * Forwards a component's layout change to its object's world, when it has an object.
 */
#include "platform/ui/LayoutChange.hpp"

#include "platform/engine/GameObject.hpp"
#include "platform/engine/World.hpp"

namespace Engine {

void LayoutChanged(const Component& component) {
    if (GameObject* object = component.TryGetGameObject()) {
        object->GetWorld().LayoutChanged();
    }
}

} // namespace Engine
