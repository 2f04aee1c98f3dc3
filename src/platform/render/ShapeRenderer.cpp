/*
 * Loads a flat shape's description from JSON and works out its fill colour. The base renderer's
 * fields are read first, then the shape, then the visual, which is checked against that shape, and
 * last the geometry and colour. Names are matched through two constant tables, and a value that
 * does not fit is reported through the field it came from.
 */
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
    // The function has no value to return for an unknown name, so it depends on Fail not
    // returning.
    fields.Fail("shape", "one of \"box\", \"circle\", \"polygon\", \"line\", \"arrow\"");
}

struct VisualName {
    const char* Name;
    ShapeVisual Visual;
    /// The shape the visual is drawn from; Plain takes any.
    ShapeKind Shape;
    // Null means the visual accepts every shape, and Shape is then ignored, as in the "plain"
    // entry.
    const char* ShapeName;
};

constexpr std::array<VisualName, 10> VISUAL_NAMES{{
    {"plain", ShapeVisual::Plain, ShapeKind::Box, nullptr},
    {"ground", ShapeVisual::Ground, ShapeKind::Box, "box"},
    {"bay", ShapeVisual::Bay, ShapeKind::Box, "box"},
    {"wall", ShapeVisual::Wall, ShapeKind::Box, "box"},
    {"car", ShapeVisual::Car, ShapeKind::Box, "box"},
    {"cone", ShapeVisual::Cone, ShapeKind::Circle, "circle"},
    {"gateBar", ShapeVisual::GateBar, ShapeKind::Box, "box"},
    {"bus", ShapeVisual::Bus, ShapeKind::Box, "box"},
    {"guide", ShapeVisual::Guide, ShapeKind::Arrow, "arrow"},
    {"pillar", ShapeVisual::Pillar, ShapeKind::Box, "box"},
}};

/// Reads "visual" and checks that it fits the shape already read.
ShapeVisual ReadVisual(const JsonFields& fields, ShapeKind kind) {
    std::string name;
    fields.Read("visual", name);
    for (const VisualName& known : VISUAL_NAMES) {
        if (name != known.Name) {
            continue;
        }
        // For example, "cone" with a box fails here, because its entry asks for a circle, while
        // "plain" skips the test.
        if (known.ShapeName && kind != known.Shape) {
            fields.Fail("visual", std::string("\"shape\": \"") + known.ShapeName + "\" for the visual \"" +
                                      known.Name + "\"");
        }
        return known.Visual;
    }
    constexpr size_t QUOTED = 80;
    fields.Fail("visual", "one of \"plain\", \"ground\", \"bay\", \"wall\", \"car\", \"cone\", \"gateBar\", "
                          "\"bus\", \"guide\" (not \"" +
                              name.substr(0, QUOTED) + "\")");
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
    if (fields.Has("visual")) {
        // Needs _kind settled by the step above; without a "shape" field the check runs against
        // the kind the component already has.
        _visual = ReadVisual(fields, _kind);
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
    // Checked whether or not "points" was authored, so a polygon with no points fails as well. The
    // minimums are 3 for a polygon and 2 for a line; other kinds have none.
    if (_kind == ShapeKind::Polygon && _points.size() < 3) {
        fields.Fail("points", "at least 3 points for a polygon");
    }
    if (_kind == ShapeKind::Line && _points.size() < 2) {
        fields.Fail("points", "at least 2 points for a line");
    }
    if (fields.Has("color")) {
        Color color;
        fields.Read("color", color);
        // Runs after the base class has loaded "material", so "color" replaces a value given there
        // for the same property.
        GetMaterial().SetColor(Material::COLOR, color);
    }
}

Color ShapeRenderer::FillColor() const {
    const Material& material = GetMaterial();
    // Emission wins whenever the material has that property, even if its colour is black; setting
    // COLOR then does not change the fill.
    return material.HasProperty(Material::EMISSION) ? material.GetColor(Material::EMISSION)
                                                    : material.GetColor(Material::COLOR);
}

REGISTER_COMPONENT(ShapeRenderer)

} // namespace Engine
