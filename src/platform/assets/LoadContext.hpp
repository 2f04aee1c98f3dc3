#pragma once

#include "platform/assets/AssetDatabase.hpp"
#include "platform/assets/JsonFields.hpp"
#include "platform/engine/GameObject.hpp"
#include "platform/engine/Object.hpp"

#include <functional>
#include <string>
#include <type_traits>
#include <vector>

namespace Engine {

class Scene;

/// What a scene or template load knows while it reads fields: the asset database, and where
/// object paths start (the scene's roots, or the template's root object). References to
/// objects are resolved once every object of the load exists.
class LoadContext {
public:
    LoadContext(AssetDatabase* assets, Scene* scene, GameObject* templateRoot)
        : _assets(assets)
        , _scene(scene)
        , _templateRoot(templateRoot) {}

    AssetDatabase* Assets() const { return _assets; }
    /// The object at a path ('/'-separated names; "" is a template's root), or null.
    GameObject* FindObject(const std::string& path) const;

    /// Runs `resolve` after every object of the load has been built.
    void Defer(std::function<void()> resolve) { _deferred.push_back(std::move(resolve)); }
    void ResolveDeferred();

private:
    AssetDatabase* _assets;
    Scene* _scene;
    GameObject* _templateRoot;
    std::vector<std::function<void()>> _deferred;
};

/// Runs `check` once every object of the load has been built and has read its fields (a
/// component's check of its neighbours or its children), or at once when `fields` belong to no
/// scene or template load. `check` throws AssetError, e.g. through `fields.Fail(...)` on a copy.
inline void CheckAfterLoad(const JsonFields& fields, std::function<void()> check) {
    if (LoadContext* context = fields.Context()) {
        context->Defer(std::move(check));
    } else {
        check();
    }
}

/// References to objects: the path of the object inside the same scene or template. A
/// reference to a component is the path of its object; the object's first component of that
/// type is taken. `null` leaves the reference empty.
template <class T>
struct FieldCodec<Ref<T>> {
    static void Decode(const JsonFields& at, Ref<T>& out) {
        if (at.IsNull()) {
            out.Reset();
            return;
        }
        std::string path = at.String("a path to an object (a string) or null");
        LoadContext* context = at.Context();
        if (!context) {
            at.Fail("an object reference only inside a scene or template");
        }
        // The view dies with the load step; keep what the error needs.
        std::string file = at.File();
        std::string pointer = at.Pointer();
        context->Defer([context, path, file, pointer, &out] {
            GameObject* object = context->FindObject(path);
            if constexpr (std::is_same_v<T, GameObject>) {
                if (!object) {
                    throw AssetError(file, pointer,
                                     "a path to an object, but nothing is at \"" + path + "\"");
                }
                out = Ref<T>(object);
            } else {
                T* component = object ? object->GetComponent<T>() : nullptr;
                if (!component) {
                    throw AssetError(file, pointer,
                                     std::string("a path to an object with a ") + T::TYPE_NAME + " at \"" +
                                         path + "\"");
                }
                out = Ref<T>(component);
            }
        });
    }
};

/// References to data assets and templates: the asset id, e.g. "settings/game".
template <class T>
requires std::is_base_of_v<Asset, T>
struct FieldCodec<T*> {
    static void Decode(const JsonFields& at, T*& out) {
        if (at.IsNull()) {
            out = nullptr;
            return;
        }
        std::string id = at.String(std::string("the id of an asset of kind ") + T::TYPE_NAME + " or null");
        AssetDatabase* assets = at.Context() ? at.Context()->Assets() : AssetDatabase::Current();
        if (!assets) {
            at.Fail("an asset reference only where assets are loaded");
        }
        out = &assets->Get<T>(id);
    }
};

template <>
struct FieldCodec<const ObjectTemplate*> {
    static void Decode(const JsonFields& at, const ObjectTemplate*& out);
};

} // namespace Engine
