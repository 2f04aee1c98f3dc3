#pragma once

#include "platform/engine/Color.hpp"

#include <map>
#include <string>
#include <string_view>

namespace Engine {

/// How a renderer draws its shape: named colour properties ("_Color", "_Emission", ...). A value
/// type: each renderer owns its own copy, so changing one bay's marking leaves the others alone.
class Material {
public:
    /// The base colour a shape is filled with.
    static constexpr std::string_view COLOR = "_Color";
    /// The colour a shape gives off itself; when set it is drawn instead of the base colour.
    static constexpr std::string_view EMISSION = "_Emission";

    /// Sets a property, adding it when the material has none of that name yet.
    void SetColor(std::string_view property, Color color);
    /// The property's colour; transparent black (all channels 0) when it has never been set.
    Color GetColor(std::string_view property) const;
    bool HasProperty(std::string_view property) const;

    /// Every colour property, ordered by name (for the drawing backend).
    const std::map<std::string, Color, std::less<>>& Colors() const { return _colors; }

    friend bool operator==(const Material&, const Material&) = default;

private:
    std::map<std::string, Color, std::less<>> _colors;
};

} // namespace Engine
