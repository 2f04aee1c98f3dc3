#pragma once

#include "platform/assets/AssetDatabase.hpp"
#include "platform/assets/ObjectTemplate.hpp"

#include <functional>

namespace Engine {

class World;
class Scene;
class GameObject;
class Transform;
class Component;

/// Builds live objects from descriptions. An object description is
/// `{"name": "...", "tag": "...", "active": true, "transform": {"position": [x,y,z],
///   "rotation": [x,y,z] (degrees), "scale": [x,y,z]}, "components": [{"type": "Kind",
///   "enabled": true, "fields": {...}}], "children": [...]}`; everything but "name" may be left out.
/// Components are created, their fields read, object references resolved, then every component
/// is injected and only then awoken (in hierarchy order).
class ObjectBuilder {
public:
    /// Fills a freshly loaded scene from `scenes/<name>.json`.
    static void BuildScene(World& world, Scene& scene, AssetDatabase& assets);
    /// A live copy of a template under `parent` (null: a root of the active scene).
    /// `injector`, when given, injects the copy's components instead of the world's injector.
    static GameObject& Instantiate(World& world, const ObjectTemplate& objectTemplate, AssetDatabase* assets,
                                   Transform* parent = nullptr,
                                   const std::function<void(Component&)>* injector = nullptr);
};

/// A live copy of a template in the current world, with the current asset database.
GameObject& Instantiate(const ObjectTemplate& objectTemplate, Transform* parent = nullptr);

} // namespace Engine
