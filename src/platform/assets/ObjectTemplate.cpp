/*
 * Keeps an object description as parsed JSON and answers, without building anything, whether its
 * root lists a given component type.
 */
#include "platform/assets/ObjectTemplate.hpp"

#include <nlohmann/json.hpp>

namespace Engine {

ObjectTemplate::ObjectTemplate(std::string id, std::string file, nlohmann::json object)
    : _id(std::move(id))
    , _file(std::move(file))
    , _object(std::make_unique<nlohmann::json>(std::move(object))) {}

// Defined here because the header only forward-declares the JSON type, which must be complete
// where the unique_ptr deletes it.
ObjectTemplate::~ObjectTemplate() = default;

bool ObjectTemplate::RootHasComponent(const std::string& type) const {
    auto components = _object->find("components");
    if (components == _object->end() || !components->is_array()) {
        return false;
    }
    for (const nlohmann::json& entry : *components) {
        auto name = entry.is_object() ? entry.find("type") : entry.end();
        if (entry.is_object() && name != entry.end() && *name == type) {
            return true;
        }
    }
    return false;
}

} // namespace Engine
