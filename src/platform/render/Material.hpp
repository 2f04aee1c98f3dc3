#pragma once

#include "platform/engine/Color.hpp"

#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace Engine {

class Shader;

/// How a renderer draws its shape: named colour properties ("_Color", "_Emission", ...). A value
/// type: each renderer owns its own copy, so changing one bay's marking leaves the others alone.
///
/// A material can also carry a shader: the passes `Graphics::Blit` draws an image through (a
/// post effect), with named float properties for the passes to read ("_Radius", ...). The shader
/// is immutable and shared by every copy; colours and floats are each copy's own.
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

    /// Sets a float property, adding it when the material has none of that name yet.
    void SetFloat(std::string_view property, float value);
    /// The float property's value; 0 when it has never been set.
    float GetFloat(std::string_view property) const;
    bool HasFloat(std::string_view property) const;
    /// Every float property, ordered by name (for the shader passes).
    const std::map<std::string, float, std::less<>>& Floats() const { return _floats; }

    /// The shader blits draw through, or null for a material of colours only.
    const Shader* GetShader() const { return _shader.get(); }
    void SetShader(std::shared_ptr<const Shader> shader) { _shader = std::move(shader); }
    /// The shader's pass count; 0 without a shader.
    int PassCount() const;

    friend bool operator==(const Material&, const Material&) = default;

private:
    std::map<std::string, Color, std::less<>> _colors;
    std::map<std::string, float, std::less<>> _floats;
    std::shared_ptr<const Shader> _shader;
};

} // namespace Engine
