#pragma once

#include "platform/assets/AssetDatabase.hpp"
#include "platform/assets/ObjectTemplate.hpp"

#include <functional>
#include <memory>

namespace Engine {

class World;
class Scene;
class GameObject;
class Transform;
class Component;
class DiContainer;
class SceneBuild;

/// Builds live objects from descriptions. An object description is
/// `{"name": "...", "tag": "...", "active": true, "transform": {"position": [x,y,z],
///   "rotation": [x,y,z] (degrees), "scale": [x,y,z]}, "components": [{"type": "Kind",
///   "enabled": true, "fields": {...}}], "children": [...]}`; everything but "name" may be left out.
/// Components are created, their fields read, object references resolved, then every component
/// is injected and only then awoken (in hierarchy order). A key that is none of these, or a
/// field that the component does not read, is an AssetError naming the file and its pointer;
/// a component without "fields" reads an empty object, so its required fields are reported.
///
/// A scene is built in stages so that its load can be spread over frames: the file is read
/// (one stage of its own), the objects are created one at a time, their fields read one
/// component at a time, the references resolved; then, at the switch, the scene's installers
/// (components that are an `IInstaller`) add their bindings to `installInto`, when given, and
/// only then is every component injected and awoken.
class ObjectBuilder {
public:
    /// Fills a freshly loaded, active scene from `scenes/<name>.json` in one go.
    static void BuildScene(World& world, Scene& scene, AssetDatabase& assets,
                           DiContainer* installInto = nullptr);
    /// The staged build of a scene from `scenes/<name>.json` (`{"objects": [...]}`), for the
    /// scene manager.
    static std::unique_ptr<SceneBuild> BeginScene(World& world, Scene& scene, AssetDatabase& assets,
                                                  DiContainer* installInto = nullptr);
    /// A live copy of a template under `parent` (null: a root of the active scene).
    /// `injector`, when given, injects the copy's components instead of the world's injector.
    static GameObject& Instantiate(World& world, const ObjectTemplate& objectTemplate, AssetDatabase* assets,
                                   Transform* parent = nullptr,
                                   const std::function<void(Component&)>* injector = nullptr);
};

/// A live copy of a template in the current world, with the current asset database.
GameObject& Instantiate(const ObjectTemplate& objectTemplate, Transform* parent = nullptr);

} // namespace Engine
