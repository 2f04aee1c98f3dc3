/*
 * Builds a material from its JSON fields. Passes come first, each with its GLSL text loaded into
 * memory, and go together into one shader; floats and colours are then set by name on the same
 * material. Problems are reported through `Fail` at the JSON position concerned, and the steps
 * after each check rely on `Fail` not returning.
 */
#include "platform/render/MaterialAsset.hpp"

#include "platform/assets/AssetDatabase.hpp"
#include "platform/assets/LoadContext.hpp"
#include "platform/render/Shader.hpp"

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace Engine {
namespace {

ShaderPass ReadPass(const JsonFields& at) {
    at.ExpectObject();
    ShaderPass pass;
    at.Require("name", pass.Name);
    at.Require("fragment", pass.File);
    const JsonFields fragment = at.At("fragment");
    const std::filesystem::path relative(pass.File);
    // The path must be relative and hold no ".." part at all: "shaders/blur.frag" passes, while
    // "shaders/../blur.frag" is refused even though it would end up inside the folder.
    bool inside = !relative.empty() && relative.is_relative();
    for (const auto& part : relative) {
        inside = inside && part != "..";
    }
    if (!inside) {
        fragment.Fail("the path of a GLSL file below the assets folder");
    }
    AssetDatabase* assets = AssetDatabase::Current();
    if (!assets) {
        fragment.Fail("a shader file only where an asset folder is in use");
    }
    // Opened in binary mode, so the source keeps the file's bytes with no line-end translation.
    std::ifstream file(assets->Root() / relative, std::ios::binary);
    std::ostringstream text;
    if (file) {
        text << file.rdbuf();
    }
    // The text is tested as well as the stream, because an empty file opens without error and
    // would otherwise give a pass with no source.
    if (!file || text.str().empty()) {
        fragment.Fail("a readable GLSL file, but \"" + pass.File + "\" can't be read");
    }
    pass.FragmentSource = text.str();
    return pass;
}

} // namespace

void MaterialAsset::LoadFields(const JsonFields& fields) {
    if (fields.Has("passes")) {
        const JsonFields passes = fields.At("passes");
        if (!passes.Json().is_array()) {
            passes.Fail("an array of passes");
        }
        // Passes are gathered aside in authored order, so the material gets its shader once the
        // whole list has been read.
        std::vector<ShaderPass> read;
        for (size_t i = 0; i < passes.Json().size(); ++i) {
            read.push_back(ReadPass(passes.At(i)));
        }
        _material.SetShader(std::make_shared<const Shader>(Id(), std::move(read)));
    }
    if (fields.Has("floats")) {
        const JsonFields floats = fields.At("floats");
        floats.ExpectObject();
        for (const auto& [property, value] : floats.Json().items()) {
            float number = 0.0f;
            FieldCodec<float>::Decode(floats.At(property), number);
            _material.SetFloat(property, number);
        }
    }
    if (fields.Has("colors")) {
        const JsonFields colors = fields.At("colors");
        colors.ExpectObject();
        for (const auto& [property, value] : colors.Json().items()) {
            Color color;
            FieldCodec<Color>::Decode(colors.At(property), color);
            _material.SetColor(property, color);
        }
    }
}

// Decodes the reference as an asset first, then points at the material inside it, so no copy is
// made.
void FieldCodec<const Material*>::Decode(const JsonFields& at, const Material*& out) {
    MaterialAsset* asset = nullptr;
    FieldCodec<MaterialAsset*>::Decode(at, asset);
    out = asset ? &asset->GetMaterial() : nullptr;
}

REGISTER_ASSET(MaterialAsset)

} // namespace Engine
