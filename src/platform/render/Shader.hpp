#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

/// One way of drawing an image onto another: a GLSL fragment shader (GLSL 1.20, so it runs on
/// every desktop GPU and on software rendering). What a pass can read:
/// - `uniform sampler2D texture;` — the source image, sampled with linear filtering; the
///   texture coordinate is `gl_TexCoord[0].xy`, the vertex colour `gl_Color` (white);
/// - `uniform vec2 texelSize;` — the size of one source pixel in texture coordinates,
///   (1 / width, 1 / height);
/// - one `uniform float <name>;` per float property of the material and one
///   `uniform vec4 <name>;` per colour property, under the property's name (e.g. `_Radius`).
/// A uniform the source does not declare is simply not set.
struct ShaderPass {
    /// For messages and look-ups, e.g. "Horizontal".
    std::string Name;
    /// The asset path the source was read from, e.g. "shaders/blur-horizontal.frag" (for
    /// messages; empty for a pass made in code).
    std::string File;
    /// The fragment shader's GLSL text.
    std::string FragmentSource;
};

/// The ordered passes a material can blit an image through. Immutable once made and shared by
/// every copy of the materials that use it (`std::shared_ptr<const Shader>`), so a device can
/// keep each pass compiled under the shader's `Id()` for the whole run.
class Shader {
public:
    Shader(std::string name, std::vector<ShaderPass> passes);
    Shader(const Shader&) = delete;
    Shader& operator=(const Shader&) = delete;

    /// Unique for the run, never reused.
    uint64_t Id() const { return _id; }
    const std::string& Name() const { return _name; }

    int PassCount() const { return static_cast<int>(_passes.size()); }
    /// Throws std::out_of_range for an index outside 0 .. PassCount() - 1.
    const ShaderPass& Pass(int index) const;
    /// The index of the pass of that name, or -1.
    int FindPass(std::string_view name) const;

private:
    uint64_t _id;
    std::string _name;
    std::vector<ShaderPass> _passes;
};

} // namespace Engine
