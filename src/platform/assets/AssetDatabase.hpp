#pragma once

#include "platform/assets/Asset.hpp"
#include "platform/assets/ObjectTemplate.hpp"

#include <filesystem>
#include <map>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

namespace Engine {

/// Every authored file under the assets folder: data assets by id (their path below the folder
/// without `.json`), object templates, scene files and the scene build list. Files are read on
/// first use and kept for the run. A malformed file throws AssetError naming the file, the JSON
/// pointer and what was expected.
class AssetDatabase {
public:
    explicit AssetDatabase(std::filesystem::path root);
    AssetDatabase(const AssetDatabase&) = delete;
    AssetDatabase& operator=(const AssetDatabase&) = delete;
    ~AssetDatabase();

    /// The database the running program uses (set by the program; null in bare tests), kept by
    /// the current engine context, which setting one needs.
    static AssetDatabase* Current();
    static void SetCurrent(AssetDatabase* database);

    const std::filesystem::path& Root() const { return _root; }

    /// The parsed JSON of `<root>/<relativePath>`.
    const nlohmann::json& Json(const std::string& relativePath);
    /// A file below the folder, or one provided.
    bool Exists(const std::string& relativePath) const;
    /// Makes `json` the content of `<root>/<relativePath>` for the run, as if the file stood
    /// there (files made at run time, such as the day's lot). A file already read or provided is
    /// kept as it is: what was made from it stays true.
    void Provide(const std::string& relativePath, nlohmann::json json);
    /// Adds a scene, provided or in the folder, to the end of the build list (once).
    void AddScene(const std::string& name);

    /// The data asset `<id>.json`, created and loaded on first use.
    Asset& Get(const std::string& id);
    template <class T>
    T& Get(const std::string& id) {
        Asset& asset = Get(id);
        if (auto* typed = dynamic_cast<T*>(&asset)) {
            return *typed;
        }
        throw AssetError(FileOf(id), "/type",
                         std::string("an asset of kind ") + T::TYPE_NAME + ", not " + asset.TypeName());
    }

    /// The object template `<id>.json`, e.g. "templates/Services".
    const ObjectTemplate& Template(const std::string& id);
    /// The scene build list from `scenes/build.json` (`{"scenes": ["Startup", "Menu", ...]}`),
    /// then the scenes added with AddScene, in the order they were added.
    std::vector<std::string> BuildList();
    /// The scene file `scenes/<name>.json` (`{"objects": [...]}`).
    const nlohmann::json& SceneFile(const std::string& name);
    std::string SceneFilePath(const std::string& name) const { return "scenes/" + name + ".json"; }

    std::string FileOf(const std::string& id) const { return id + ".json"; }

private:
    std::filesystem::path _root;
    // Each parsed file behind a pointer, so that this header needs only the JSON declarations.
    std::map<std::string, std::unique_ptr<nlohmann::json>> _json;
    std::map<std::string, std::unique_ptr<Asset>> _assets;
    std::map<std::string, std::unique_ptr<ObjectTemplate>> _templates;
    std::vector<std::string> _loading;
    std::vector<std::string> _addedScenes;
};

} // namespace Engine
