#include "platform/assets/AssetDatabase.hpp"

#include "platform/assets/AssetRegistry.hpp"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace Engine {
namespace {
AssetDatabase* g_current = nullptr;
} // namespace

AssetDatabase::AssetDatabase(std::filesystem::path root)
    : _root(std::move(root)) {}

AssetDatabase* AssetDatabase::Current() {
    return g_current;
}
void AssetDatabase::SetCurrent(AssetDatabase* database) {
    g_current = database;
}

bool AssetDatabase::Exists(const std::string& relativePath) const {
    return std::filesystem::is_regular_file(_root / relativePath);
}

const nlohmann::json& AssetDatabase::Json(const std::string& relativePath) {
    if (auto it = _json.find(relativePath); it != _json.end()) {
        return it->second;
    }
    if (relativePath.find("..") != std::string::npos) {
        throw AssetError(relativePath, "", "a path inside the assets folder");
    }
    std::ifstream in(_root / relativePath, std::ios::binary);
    if (!in) {
        throw AssetError(relativePath, "", "an existing, readable file under " + _root.string());
    }
    std::stringstream text;
    text << in.rdbuf();
    nlohmann::json parsed;
    try {
        parsed = nlohmann::json::parse(text.str());
    } catch (const nlohmann::json::parse_error& e) {
        throw AssetError(relativePath, "", std::string("valid JSON (") + e.what() + ")");
    }
    return _json.emplace(relativePath, std::move(parsed)).first->second;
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
    JsonFields root(json, file);
    root.ExpectObject();
    std::string type;
    root.Require("type", type);
    auto asset = AssetRegistry::Create(type);
    if (!asset) {
        root.Fail("type", "a known asset kind, not \"" + type + "\"");
    }
    asset->SetId(id);
    _loading.push_back(id);
    try {
        if (root.Has("fields")) {
            JsonFields fields = root.At("fields");
            fields.ExpectObject();
            asset->LoadFields(fields);
        }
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
    if (!root.Has("object")) {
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
    return scenes;
}

const nlohmann::json& AssetDatabase::SceneFile(const std::string& name) {
    return Json(SceneFilePath(name));
}

} // namespace Engine
