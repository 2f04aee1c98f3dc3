#include "platform/assets/ObjectTemplate.hpp"

#include <nlohmann/json.hpp>

namespace Engine {

ObjectTemplate::ObjectTemplate(std::string id, std::string file, nlohmann::json object)
    : _id(std::move(id))
    , _file(std::move(file))
    , _object(std::make_unique<nlohmann::json>(std::move(object))) {}

ObjectTemplate::~ObjectTemplate() = default;

} // namespace Engine
