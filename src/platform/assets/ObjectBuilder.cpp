#include "platform/assets/ObjectBuilder.hpp"

#include "platform/assets/ComponentRegistry.hpp"
#include "platform/assets/LoadContext.hpp"
#include "platform/engine/Behaviour.hpp"
#include "platform/engine/Scene.hpp"
#include "platform/engine/World.hpp"

namespace Engine {
namespace {

struct PendingFields {
    Component* Target;
    JsonFields Fields;
};

void CreateInto(World& world, GameObject& object, const JsonFields& at, std::vector<PendingFields>& pending);

/// Creates an object and its subtree (no fields read yet); lifecycle calls wait for the root.
GameObject& CreateTree(World& world, const JsonFields& at, Transform* parent, bool isRoot,
                       std::vector<PendingFields>& pending) {
    at.ExpectObject();
    std::string name;
    at.Require("name", name);
    GameObject& object =
        isRoot ? world.BeginConstruction(name, parent) : world.CreateGameObject(name, parent);
    CreateInto(world, object, at, pending);
    return object;
}

void CreateInto(World& world, GameObject& object, const JsonFields& at, std::vector<PendingFields>& pending) {
    std::string tag = object.Tag();
    at.Read("tag", tag);
    object.SetTag(tag);
    bool active = true;
    at.Read("active", active);
    if (at.Has("transform")) {
        JsonFields transform = at.At("transform");
        transform.ExpectObject();
        pending.push_back({&object.GetTransform(), transform});
    }
    if (at.Has("components")) {
        JsonFields components = at.At("components");
        if (!components.Json().is_array()) {
            components.Fail("an array of components");
        }
        for (size_t i = 0; i < components.Json().size(); ++i) {
            JsonFields entry = components.At(i);
            entry.ExpectObject();
            std::string type;
            entry.Require("type", type);
            auto component = ComponentRegistry::Create(type);
            if (!component) {
                entry.Fail("type", "a registered component type, not \"" + type + "\"");
            }
            Component& added = object.AttachComponent(std::move(component));
            bool enabled = true;
            entry.Read("enabled", enabled);
            if (auto* behaviour = dynamic_cast<Behaviour*>(&added)) {
                behaviour->SetEnabled(enabled);
            }
            if (entry.Has("fields")) {
                JsonFields fields = entry.At("fields");
                fields.ExpectObject();
                pending.push_back({&added, fields});
            }
        }
    }
    if (at.Has("children")) {
        JsonFields children = at.At("children");
        if (!children.Json().is_array()) {
            children.Fail("an array of objects");
        }
        for (size_t i = 0; i < children.Json().size(); ++i) {
            CreateTree(world, children.At(i), &object.GetTransform(), false, pending);
        }
    }
    if (!active) {
        // Inactive from the start: no lifecycle call reaches its components until activated.
        object.SetActive(false);
    }
}

void LoadAll(std::vector<PendingFields>& pending, LoadContext& context) {
    for (auto& p : pending) {
        JsonFields fields(p.Fields.Json(), p.Fields.File(), p.Fields.Pointer(), &context);
        p.Target->LoadFields(fields);
    }
    context.ResolveDeferred();
}

} // namespace

GameObject* LoadContext::FindObject(const std::string& path) const {
    if (_templateRoot) {
        if (path.empty()) {
            return _templateRoot;
        }
        Transform* t = _templateRoot->GetTransform().Find(path);
        return t ? &t->GetGameObject() : nullptr;
    }
    return _scene ? _scene->Find(path) : nullptr;
}

void LoadContext::ResolveDeferred() {
    for (auto& resolve : _deferred) {
        resolve();
    }
    _deferred.clear();
}

void FieldCodec<const ObjectTemplate*>::Decode(const JsonFields& at, const ObjectTemplate*& out) {
    if (at.Json().is_null()) {
        out = nullptr;
        return;
    }
    if (!at.Json().is_string()) {
        at.Fail("the id of a template or null");
    }
    AssetDatabase* assets = at.Context() ? at.Context()->Assets() : AssetDatabase::Current();
    if (!assets) {
        at.Fail("a template reference only where assets are loaded");
    }
    out = &assets->Template(at.Json().get<std::string>());
}

void ObjectBuilder::BuildScene(World& world, Scene& scene, AssetDatabase& assets) {
    std::string file = assets.SceneFilePath(scene.Name());
    JsonFields root(assets.SceneFile(scene.Name()), file);
    root.ExpectObject();
    std::vector<PendingFields> pending;
    std::vector<GameObject*> roots;
    if (root.Has("objects")) {
        JsonFields objects = root.At("objects");
        if (!objects.Json().is_array()) {
            objects.Fail("an array of objects");
        }
        for (size_t i = 0; i < objects.Json().size(); ++i) {
            roots.push_back(&CreateTree(world, objects.At(i), nullptr, true, pending));
        }
    }
    LoadContext context(&assets, &scene, nullptr);
    LoadAll(pending, context);
    for (GameObject* object : roots) {
        world.EndConstruction(*object);
    }
}

GameObject& ObjectBuilder::Instantiate(World& world, const ObjectTemplate& objectTemplate,
                                       AssetDatabase* assets, Transform* parent,
                                       const std::function<void(Component&)>* injector) {
    std::vector<PendingFields> pending;
    JsonFields root(objectTemplate.Description(), objectTemplate.File(), "/object");
    root.ExpectObject();
    std::string name;
    root.Require("name", name);
    GameObject& object = world.BeginConstruction(name, parent);
    try {
        CreateInto(world, object, root, pending);
        LoadContext context(assets, nullptr, &object);
        LoadAll(pending, context);
    } catch (...) {
        // Nothing of a broken instance stays behind; it was never awoken.
        world.Destroy(object);
        throw;
    }
    try {
        world.EndConstruction(object, injector);
    } catch (...) {
        // A component that can't be injected or awoken leaves no half-started copy behind.
        world.Destroy(object);
        throw;
    }
    return object;
}

GameObject& Instantiate(const ObjectTemplate& objectTemplate, Transform* parent) {
    return ObjectBuilder::Instantiate(World::Current(), objectTemplate, AssetDatabase::Current(), parent);
}

} // namespace Engine
