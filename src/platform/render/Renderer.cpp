/*
 * Loads what renderers have in common from JSON: each property under "material" is decoded as a
 * colour and set on the renderer's own material, then the layer and order are read.
 */
#include "platform/render/Renderer.hpp"

#include "platform/assets/JsonFields.hpp"

#include <nlohmann/json.hpp>

namespace Engine {

void Renderer::LoadFields(const JsonFields& fields) {
    if (fields.Has("material")) {
        JsonFields material = fields.At("material");
        material.ExpectObject();
        for (const auto& [property, value] : material.Json().items()) {
            Color color;
            FieldCodec<Color>::Decode(material.At(property), color);
            _material.SetColor(property, color);
        }
    }
    fields.Read("layer", _layer);
    fields.Read("order", _order);
}

} // namespace Engine
