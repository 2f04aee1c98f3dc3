#include "platform/render/ShapeRenderer.hpp"

#include "platform/assets/ComponentRegistry.hpp"
#include "platform/assets/JsonFields.hpp"

#include <array>
#include <string>
#include <utility>

namespace Engine {
namespace {

constexpr std::array<std::pair<const char*, ShapeKind>, 5> SHAPE_NAMES{{
    {"box", ShapeKind::Box},
    {"circle", ShapeKind::Circle},
    {"polygon", ShapeKind::Polygon},
    {"line", ShapeKind::Line},
    {"arrow", ShapeKind::Arrow},
}};

ShapeKind ReadKind(const JsonFields& fields) {
    std::string name;
    fields.Read("shape", name);
    for (const auto& [known, kind] : SHAPE_NAMES) {
        if (name == known) {
            return kind;
        }
    }
    fields.Fail("shape", "one of \"box\", \"circle\", \"polygon\", \"line\", \"arrow\"");
}

} // namespace

ShapeRenderer::ShapeRenderer() {
    GetMaterial().SetColor(Material::COLOR, Color::White());
}

void ShapeRenderer::LoadFields(const JsonFields& fields) {
    Renderer::LoadFields(fields);
    if (fields.Has("shape")) {
        _kind = ReadKind(fields);
    }
    fields.Read("size", _size);
    if (_size.x < 0.0f || _size.y < 0.0f) {
        fields.Fail("size", "a size of 0 or more along both axes");
    }
    fields.Read("points", _points);
    fields.Read("lineWidth", _lineWidth);
    if (_lineWidth < 0.0f) {
        fields.Fail("lineWidth", "a width of 0 or more");
    }
    if (_kind == ShapeKind::Polygon && _points.size() < 3) {
        fields.Fail("points", "at least 3 points for a polygon");
    }
    if (_kind == ShapeKind::Line && _points.size() < 2) {
        fields.Fail("points", "at least 2 points for a line");
    }
    if (fields.Has("color")) {
        Color color;
        fields.Read("color", color);
        GetMaterial().SetColor(Material::COLOR, color);
    }
}

Color ShapeRenderer::FillColor() const {
    const Material& material = GetMaterial();
    return material.HasProperty(Material::EMISSION) ? material.GetColor(Material::EMISSION)
                                                    : material.GetColor(Material::COLOR);
}

REGISTER_COMPONENT(ShapeRenderer)

} // namespace Engine
