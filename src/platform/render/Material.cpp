#include "platform/render/Material.hpp"

namespace Engine {

void Material::SetColor(std::string_view property, Color color) {
    auto it = _colors.find(property);
    if (it == _colors.end()) {
        _colors.emplace(std::string(property), color);
    } else {
        it->second = color;
    }
}

Color Material::GetColor(std::string_view property) const {
    auto it = _colors.find(property);
    return it == _colors.end() ? Color{} : it->second;
}

bool Material::HasProperty(std::string_view property) const {
    return _colors.find(property) != _colors.end();
}

} // namespace Engine
