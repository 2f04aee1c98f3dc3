/*
 * Keeps colours and floats in two separate maps, so one name can hold both without a clash.
 * Lookups compare the `string_view` directly, and a `std::string` key is built just when a
 * property is first added.
 */
#include "platform/render/Material.hpp"

#include "platform/render/Shader.hpp"

namespace Engine {

void Material::SetColor(std::string_view property, Color color) {
    auto it = _colors.find(property);
    if (it == _colors.end()) {
        _colors.emplace(std::string(property), color);
    } else {
        it->second = color;
    }
}

// Looking up never inserts, so asking for a missing name changes neither `HasProperty` nor
// equality between materials.
Color Material::GetColor(std::string_view property) const {
    auto it = _colors.find(property);
    return it == _colors.end() ? Color{} : it->second;
}

// Answers for colours alone; a name set through `SetFloat` is not found here.
bool Material::HasProperty(std::string_view property) const {
    return _colors.find(property) != _colors.end();
}

void Material::SetFloat(std::string_view property, float value) {
    auto it = _floats.find(property);
    if (it == _floats.end()) {
        _floats.emplace(std::string(property), value);
    } else {
        it->second = value;
    }
}

float Material::GetFloat(std::string_view property) const {
    auto it = _floats.find(property);
    return it == _floats.end() ? 0.0f : it->second;
}

bool Material::HasFloat(std::string_view property) const {
    return _floats.find(property) != _floats.end();
}

int Material::PassCount() const {
    return _shader ? _shader->PassCount() : 0;
}

} // namespace Engine
