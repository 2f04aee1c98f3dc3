#pragma once

#include "platform/engine/GameObject.hpp"

#include <memory>
#include <string>
#include <vector>

namespace Engine {

/// A loaded scene: its name (the file stem), its build index (-1 for scenes outside the build
/// list, such as the one that holds objects surviving scene loads) and its root objects.
class Scene {
public:
    Scene(std::string name, int buildIndex)
        : _name(std::move(name))
        , _buildIndex(buildIndex) {}
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& Name() const { return _name; }
    int BuildIndex() const { return _buildIndex; }
    const std::vector<std::unique_ptr<GameObject>>& Roots() const { return _roots; }
    /// The object at a '/'-separated path of names from a root, or null.
    GameObject* Find(std::string_view path) const;

private:
    friend class World;
    friend class Transform;

    std::string _name;
    int _buildIndex;
    std::vector<std::unique_ptr<GameObject>> _roots;
};

/// The first component of a kind on the scene's active objects, in hierarchy order (roots in
/// order, each root's subtree depth first); null when there is none.
template <class T>
T* FindObjectOfType(const Scene& scene) {
    for (const auto& root : scene.Roots()) {
        if (T* found = root->GetComponentInChildren<T>()) {
            return found;
        }
    }
    return nullptr;
}

} // namespace Engine
