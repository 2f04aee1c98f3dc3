#pragma once

#include <nlohmann/json.hpp>

namespace Testing {

/// A scene object of authored data with its shape renderers only (all the world's picture reads
/// of it), placed where its data says, its children likewise.
inline nlohmann::json ShapesOnly(const nlohmann::json& object) {
    nlohmann::json out = {{"name", object.value("name", "Object")}};
    if (object.contains("transform")) {
        out["transform"] = object["transform"];
    }
    out["components"] = nlohmann::json::array();
    for (const auto& component : object.value("components", nlohmann::json::array())) {
        if (component.value("type", "") == "ShapeRenderer") {
            out["components"].push_back(component);
        }
    }
    out["children"] = nlohmann::json::array();
    for (const auto& child : object.value("children", nlohmann::json::array())) {
        out["children"].push_back(ShapesOnly(child));
    }
    return out;
}

} // namespace Testing
