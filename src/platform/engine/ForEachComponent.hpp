#pragma once

#include "platform/engine/GameObject.hpp"

namespace Engine {

/// Calls `f` for every component of `object` and its subtree, in hierarchy order (an object's
/// own components before its children's, depth first). Indexed loops: a call may add components
/// or children while we walk. For the world's lifecycle work, never for a frame's.
template <class F>
void ForEachComponent(GameObject& object, F&& f) {
    for (size_t i = 0; i < object.Components().size(); ++i) {
        f(*object.Components()[i]);
    }
    for (size_t i = 0; i < object.Children().size(); ++i) {
        ForEachComponent(*object.Children()[i], f);
    }
}

} // namespace Engine
