#include "platform/assets/AssetDatabase.hpp"

#include "platform/assets/AssetJson.hpp"
#include "platform/assets/AssetRegistry.hpp"
#include "platform/assets/LoadContext.hpp"
#include "platform/engine/EngineContext.hpp"

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace Engine {
AssetDatabase::AssetDatabase(std::filesystem::path root)
    : _root(std::move(root)) {}

AssetDatabase::~AssetDatabase() = default;

AssetDatabase* AssetDatabase::Current() {
    const EngineContext* context = EngineContext::TryCurrent();
    return context ? context->CurrentAssets() : nullptr;
}
void AssetDatabase::SetCurrent(AssetDatabase* database) {
    if (!database && !EngineContext::TryCurrent()) {
        return;
    }
    EngineContext::Current().SetAssets(database);
}

bool AssetDatabase::Exists(const std::string& relativePath) const {
    return _json.contains(relativePath) || std::filesystem::is_regular_file(_root / relativePath);
}

void AssetDatabase::Provide(const std::string& relativePath, nlohmann::json json) {
    _json.try_emplace(relativePath, std::make_unique<nlohmann::json>(std::move(json)));
}

void AssetDatabase::AddScene(const std::string& name) {
    if (std::find(_addedScenes.begin(), _addedScenes.end(), name) == _addedScenes.end()) {
        _addedScenes.push_back(name);
    }
}

namespace {

/// The whole of an open file, read into one string of its size (a scene's text is a few hundred
/// kilobytes: no buffer grown by doubling and copied again).
std::string ReadWholeAssetFile(std::ifstream& in) {
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    in.seekg(0, std::ios::beg);
    if (size < 0 || !in) {
        in.clear();
        in.seekg(0, std::ios::beg);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    std::string text(static_cast<std::size_t>(size), '\0');
    in.read(text.data(), size);
    text.resize(static_cast<std::size_t>(in.gcount()));
    return text;
}

} // namespace

const nlohmann::json& AssetDatabase::Json(const std::string& relativePath) {
    if (auto it = _json.find(relativePath); it != _json.end()) {
        return *it->second;
    }
    if (relativePath.find("..") != std::string::npos) {
        throw AssetError(relativePath, "", "a path inside the assets folder");
    }
    std::ifstream in(_root / relativePath, std::ios::binary);
    if (!in) {
        throw AssetError(relativePath, "", "an existing, readable file under " + _root.string());
    }
    nlohmann::json parsed = ParseAssetJson(ReadWholeAssetFile(in), relativePath);
    return *_json.emplace(relativePath, std::make_unique<nlohmann::json>(std::move(parsed))).first->second;
}

Asset& AssetDatabase::Get(const std::string& id) {
    if (auto it = _assets.find(id); it != _assets.end()) {
        return *it->second;
    }
    std::string file = FileOf(id);
    if (std::find(_loading.begin(), _loading.end(), id) != _loading.end()) {
        throw AssetError(file, "", "no cycle of asset references back to " + id);
    }
    const nlohmann::json& json = Json(file);
    LoadContext context(this, nullptr, nullptr);
    JsonFields root(json, file, "", &context);
    root.ExpectObject();
    std::string type;
    root.Require("type", type);
    auto asset = AssetRegistry::Create(type);
    if (!asset) {
        root.Fail("type", "a known asset kind, not \"" + type + "\"");
    }
    bool hasFields = root.Has("fields");
    // The fields are checked once they are loaded, below.
    root.RejectUnknownFields("an asset file", {"fields"});
    asset->SetId(id);
    _loading.push_back(id);
    try {
        // An asset without "fields" reads an empty object, so its required fields are reported.
        static const nlohmann::json noFields = nlohmann::json::object();
        JsonFields fields = hasFields ? root.At("fields") : JsonFields(noFields, file, "/fields", &context);
        fields.ExpectObject();
        asset->LoadFields(fields);
        fields.RejectUnknownFields(asset->TypeName());
        context.ResolveDeferred();
    } catch (...) {
        _loading.pop_back();
        throw;
    }
    _loading.pop_back();
    return *_assets.emplace(id, std::move(asset)).first->second;
}

const ObjectTemplate& AssetDatabase::Template(const std::string& id) {
    if (auto it = _templates.find(id); it != _templates.end()) {
        return *it->second;
    }
    std::string file = FileOf(id);
    JsonFields root(Json(file), file);
    root.ExpectObject();
    bool hasObject = root.Has("object");
    // The object is checked where the template is made.
    root.RejectUnknownFields("a template file", {"object"});
    if (!hasObject) {
        root.Fail("object", "a field \"object\" holding the template's object");
    }
    root.At("object").ExpectObject();
    auto tmpl = std::make_unique<ObjectTemplate>(id, file, root.Json()["object"]);
    return *_templates.emplace(id, std::move(tmpl)).first->second;
}

std::vector<std::string> AssetDatabase::BuildList() {
    const std::string file = "scenes/build.json";
    JsonFields root(Json(file), file);
    root.ExpectObject();
    std::vector<std::string> scenes;
    root.Require("scenes", scenes);
    root.RejectUnknownFields("the scene build list");
    for (const std::string& added : _addedScenes) {
        if (std::find(scenes.begin(), scenes.end(), added) == scenes.end()) {
            scenes.push_back(added);
        }
    }
    return scenes;
}

const nlohmann::json& AssetDatabase::SceneFile(const std::string& name) {
    return Json(SceneFilePath(name));
}

} // namespace Engine
