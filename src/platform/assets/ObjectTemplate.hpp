#pragma once

#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>

namespace Engine {

/// An object description (a bus, the services object, a list item) from
/// `assets/templates/<name>.json` (`{"object": {...}}`). Instantiating it builds a live copy.
/// Owned by the asset database and shared for the run.
class ObjectTemplate {
public:
    ObjectTemplate(std::string id, std::string file, nlohmann::json object);
    ~ObjectTemplate();

    /// The asset id, e.g. "templates/Services".
    const std::string& Id() const { return _id; }
    const std::string& File() const { return _file; }
    const nlohmann::json& Description() const { return *_object; }
    /// Whether the root object lists a component of `type` (by its type name).
    bool RootHasComponent(const std::string& type) const;

private:
    std::string _id;
    std::string _file;
    std::unique_ptr<nlohmann::json> _object;
};

} // namespace Engine
