#include "platform/assets/ObjectBuilder.hpp"

#include "platform/assets/ComponentRegistry.hpp"
#include "platform/assets/LoadContext.hpp"
#include "platform/di/DiContainer.hpp"
#include "platform/engine/Behaviour.hpp"
#include "platform/engine/Scene.hpp"
#include "platform/engine/SceneManager.hpp"
#include "platform/engine/World.hpp"

#include <algorithm>
#include <climits>
#include <nlohmann/json.hpp>

namespace Engine {
namespace {

struct PendingFields {
    Component* Target;
    JsonFields Fields;
};

/// An object description still to be created, and the parent it goes under.
struct PendingObject {
    JsonFields At;
    Transform* Parent;
};

void CreateInto(World& world, GameObject& object, const JsonFields& at, std::vector<PendingFields>& pending,
                std::vector<PendingObject>* later = nullptr);

/// Creates an object (no fields read yet); lifecycle calls wait for the root. Its subtree is
/// created with it, or, with `later`, left there for the caller (last child on top).
GameObject& CreateTree(World& world, const JsonFields& at, Transform* parent, bool isRoot,
                       std::vector<PendingFields>& pending, std::vector<PendingObject>* later = nullptr) {
    at.ExpectObject();
    std::string name;
    at.Require("name", name);
    GameObject& object =
        isRoot ? world.BeginConstruction(name, parent) : world.CreateGameObject(name, parent);
    CreateInto(world, object, at, pending, later);
    return object;
}

/// What a component entry without "fields" reads: nothing, so required fields are reported.
const nlohmann::json& NoFields() {
    static const nlohmann::json none = nlohmann::json::object();
    return none;
}

void CreateInto(World& world, GameObject& object, const JsonFields& at, std::vector<PendingFields>& pending,
                std::vector<PendingObject>* later) {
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
            } else {
                pending.push_back(
                    {&added, JsonFields(NoFields(), entry.File(), entry.Pointer() + "/fields")});
            }
            // Its fields are checked when they are loaded.
            entry.RejectUnknownFields("a component entry", {"fields"});
        }
    }
    if (at.Has("children")) {
        JsonFields children = at.At("children");
        if (!children.Json().is_array()) {
            children.Fail("an array of objects");
        }
        if (later) {
            // Taken from the back: the first child is created first.
            for (size_t i = children.Json().size(); i-- > 0;) {
                later->push_back({children.At(i), &object.GetTransform()});
            }
        } else {
            for (size_t i = 0; i < children.Json().size(); ++i) {
                CreateTree(world, children.At(i), &object.GetTransform(), false, pending);
            }
        }
    }
    if (!active) {
        // Inactive from the start: no lifecycle call reaches its components until activated.
        object.SetActive(false);
    }
    // Its own keys; each component entry was checked above, the transform's and components'
    // fields are checked when they are loaded, and children as they are created (so no subtree
    // is walked again here, once for every object above it).
    at.RejectUnknownFields("an object description", {"children", "components", "transform"});
}

/// Reads a component's (or a transform's) fields and rejects the ones it does not read.
void LoadFieldsOf(Component& target, const JsonFields& fields) {
    target.LoadFields(fields);
    // Fields may be loaded after the object joined its scene: a layout made before is out of date.
    if (GameObject* object = target.TryGetGameObject()) {
        object->GetWorld().LayoutChanged();
    }
    fields.RejectUnknownFields(target.TypeName());
}

void LoadAll(std::vector<PendingFields>& pending, LoadContext& context) {
    for (auto& p : pending) {
        JsonFields fields(p.Fields.Json(), p.Fields.File(), p.Fields.Pointer(), &context);
        LoadFieldsOf(*p.Target, fields);
    }
    context.ResolveDeferred();
}

/// Objects, and field entries (a transform or a component, which reads fields even when it has
/// none), in a list of object descriptions; lenient, since the build itself reports what is
/// malformed.
void CountWork(const nlohmann::json& objects, int& count) {
    if (!objects.is_array()) {
        return;
    }
    for (const auto& object : objects) {
        if (!object.is_object()) {
            continue;
        }
        count += 1 + (object.contains("transform") ? 1 : 0);
        if (auto c = object.find("components"); c != object.end() && c->is_array()) {
            for (const auto& component : *c) {
                count += component.is_object() ? 1 : 0;
            }
        }
        if (auto children = object.find("children"); children != object.end()) {
            CountWork(*children, count);
        }
    }
}

/// The staged build of a scene description: one stage reads the file; then each piece of work
/// creates one object or reads one entry of fields; the last resolves the references.
class SceneDescriptionBuild final : public SceneBuild {
public:
    SceneDescriptionBuild(World& world, Scene& scene, AssetDatabase& assets, DiContainer* installInto)
        : _world(world)
        , _scene(scene)
        , _assets(assets)
        , _installInto(installInto)
        , _context(&assets, &scene, nullptr) {}

    bool Prepare(int units) override {
        if (!_read) {
            Read();
            return false;
        }
        for (; units > 0 && !_toCreate.empty(); --units, ++_done) {
            PendingObject next = _toCreate.back();
            _toCreate.pop_back();
            GameObject& object = CreateTree(_world, next.At, next.Parent, !next.Parent, _fields, &_toCreate);
            if (!next.Parent) {
                _roots.push_back(&object);
            }
        }
        for (; units > 0 && _toCreate.empty() && _nextFields < _fields.size(); --units, ++_done) {
            PendingFields& p = _fields[_nextFields++];
            JsonFields fields(p.Fields.Json(), p.Fields.File(), p.Fields.Pointer(), &_context);
            LoadFieldsOf(*p.Target, fields);
        }
        if (units > 0 && _toCreate.empty() && _nextFields == _fields.size() && !_resolved) {
            _context.ResolveDeferred();
            _resolved = true;
            ++_done;
        }
        return _resolved;
    }

    float Progress() const override {
        return _total == 0 ? 0.0f : std::min(1.0f, static_cast<float>(_done) / static_cast<float>(_total));
    }

    void Finish() override {
        if (_installInto) {
            for (GameObject* root : _roots) {
                for (IInstaller* installer : root->GetComponentsInChildren<IInstaller>(true)) {
                    _installInto->Install(*installer);
                }
            }
        }
        for (GameObject* root : _roots) {
            _world.EndConstruction(*root);
        }
    }

private:
    void Read() {
        std::string file = _assets.SceneFilePath(_scene.Name());
        JsonFields root(_assets.SceneFile(_scene.Name()), file);
        root.ExpectObject();
        int work = 0;
        bool hasObjects = root.Has("objects");
        // Each object is checked as it is built; nothing below them has been read yet.
        root.RejectUnknownFields("a scene file", {"objects"});
        if (!hasObjects) {
            root.Fail("objects", "a field \"objects\" holding the scene's objects (an array)");
        }
        JsonFields objects = root.At("objects");
        if (!objects.Json().is_array()) {
            objects.Fail("an array of objects");
        }
        for (size_t i = objects.Json().size(); i-- > 0;) {
            _toCreate.push_back({objects.At(i), nullptr});
        }
        CountWork(objects.Json(), work);
        _read = true;
        _done = 1;
        // Reading the file, the objects and their fields, resolving the references.
        _total = 1 + work + 1;
    }

    World& _world;
    Scene& _scene;
    AssetDatabase& _assets;
    DiContainer* _installInto;
    LoadContext _context;
    bool _read = false;
    bool _resolved = false;
    std::vector<PendingObject> _toCreate;
    std::vector<PendingFields> _fields;
    size_t _nextFields = 0;
    std::vector<GameObject*> _roots;
    int _done = 0;
    int _total = 0;
};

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

void ObjectBuilder::BuildScene(World& world, Scene& scene, AssetDatabase& assets, DiContainer* installInto) {
    auto build = BeginScene(world, scene, assets, installInto);
    while (!build->Prepare(INT_MAX)) {
    }
    build->Finish();
}

std::unique_ptr<SceneBuild> ObjectBuilder::BeginScene(World& world, Scene& scene, AssetDatabase& assets,
                                                      DiContainer* installInto) {
    return std::make_unique<SceneDescriptionBuild>(world, scene, assets, installInto);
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
