#include "ui/helpers/BusPreviewPainter.hpp"

#include "platform/assets/AssetDatabase.hpp"
#include "platform/assets/ComponentRegistry.hpp"
#include "platform/assets/JsonFields.hpp"
#include "platform/assets/ObjectTemplate.hpp"
#include "platform/di/DiContainer.hpp"
#include "platform/engine/Log.hpp"
#include "platform/render/DrawList.hpp"
#include "platform/render/Graphics.hpp"
#include "platform/render/RenderTexture.hpp"
#include "progress/BusData.hpp"

#include <algorithm>
#include <cmath>

namespace UI::Helpers {
namespace {

struct Shape {
    glm::vec2 Centre; // (x, z) in metres, in the template's frame
    glm::vec2 Size;   // (x, z) in metres
    Engine::Color Color;
};

/// The boxes of an object description and its children, placed by their positions (the bus
/// templates place their parts without turning them). Values are read with the loader's own
/// field readers, so a malformed one is the same asset error, with its file and pointer.
void Collect(const Engine::JsonFields& object, glm::vec2 origin, std::vector<Shape>& out) {
    glm::vec2 at = origin;
    if (object.Has("transform")) {
        glm::vec3 position{0.0f, 0.0f, 0.0f};
        object.At("transform").Read("position", position);
        at += glm::vec2(position.x, position.z);
    }
    if (object.Has("components")) {
        Engine::JsonFields components = object.At("components");
        for (size_t i = 0; i < components.ArraySize(); ++i) {
            Engine::JsonFields entry = components.At(i);
            std::string type;
            entry.Read("type", type);
            if (type != "ShapeRenderer" || !entry.Has("fields")) {
                continue;
            }
            Engine::JsonFields fields = entry.At("fields");
            std::string shape = "box";
            glm::vec2 size{1.0f, 1.0f};
            Engine::Color color{1.0f, 1.0f, 1.0f, 1.0f};
            fields.Read("shape", shape);
            fields.Read("size", size);
            fields.Read("color", color);
            if (shape == "box") {
                out.push_back({at, size, color});
            }
        }
    }
    if (object.Has("children")) {
        Engine::JsonFields children = object.At("children");
        for (size_t i = 0; i < children.ArraySize(); ++i) {
            Collect(children.At(i), at, out);
        }
    }
}

Engine::Color Darker(Engine::Color c, float share) {
    return {c.r * share, c.g * share, c.b * share, c.a};
}

} // namespace

void BusPreviewPainter::LoadFields(const Engine::JsonFields& fields) {
    fields.Read("_pixelsPerMetre", _pixelsPerMetre);
    if (!(_pixelsPerMetre > 0.0f) || !std::isfinite(_pixelsPerMetre)) {
        fields.Fail("_pixelsPerMetre", "a scale above 0 pixels per metre");
    }
}

void BusPreviewPainter::Inject(const Engine::DiContainer& container) {
    _buses = &container.Resolve<std::vector<Data::BusData*>>();
}

void BusPreviewPainter::Paint(const Engine::ObjectTemplate& vehicle, float pixelsPerMetre, int width,
                              int height, Engine::DrawList& list) {
    std::vector<Shape> shapes;
    Collect(Engine::JsonFields(vehicle.Description(), vehicle.File(), "/object"), {0.0f, 0.0f}, shapes);
    if (shapes.empty()) {
        return;
    }
    const glm::vec2 centre{static_cast<float>(width) * 0.5f, static_cast<float>(height) * 0.5f};
    // Nose (+z) to the right, the bus's right side (+x) down.
    auto toPicture = [&](const Shape& s) {
        glm::vec2 middle = centre + glm::vec2(s.Centre.y, s.Centre.x) * pixelsPerMetre;
        glm::vec2 size = glm::vec2(s.Size.y, s.Size.x) * pixelsPerMetre;
        return Engine::DrawRect{middle.x - size.x * 0.5f, middle.y - size.y * 0.5f, size.x, size.y};
    };
    const Shape& body = shapes.front();
    Engine::DrawRect b = toPicture(body);
    float radius = std::min(b.Height * 0.3f, 0.6f * pixelsPerMetre);
    list.SoftShadow({b.X, b.Y + b.Height * 0.05f, b.Width, b.Height}, radius, b.Height * 0.15f,
                    {0, 0, 0, 0.35f});
    list.RoundedRect(b, radius, body.Color);
    // The roof: a darker band with the windows' panes along it.
    Engine::DrawRect roof{b.X + b.Width * 0.08f, b.Y + b.Height * 0.22f, b.Width * 0.8f, b.Height * 0.56f};
    list.RoundedRect(roof, roof.Height * 0.25f, Darker(body.Color, 0.88f));
    const int panes = std::max(3, static_cast<int>(std::lround(roof.Width / (1.6f * pixelsPerMetre))));
    float gap = roof.Height * 0.12f;
    float pane = (roof.Width - gap * static_cast<float>(panes + 1)) / static_cast<float>(panes);
    for (int i = 0; i < panes; ++i) {
        Engine::DrawRect p{roof.X + gap + static_cast<float>(i) * (pane + gap), roof.Y + gap, pane,
                           roof.Height - 2.0f * gap};
        list.RoundedRect(p, p.Height * 0.15f, Darker(body.Color, 0.78f));
    }
    for (size_t i = 1; i < shapes.size(); ++i) {
        Engine::DrawRect r = toPicture(shapes[i]);
        list.RoundedRect(r, std::min(r.Width, r.Height) * 0.3f, shapes[i].Color);
    }
}

void BusPreviewPainter::Start() {
    Engine::AssetDatabase* assets = Engine::AssetDatabase::Current();
    if (!_buses || !assets) {
        return;
    }
    Engine::DrawList list;
    // The picture's pixels: smooth edges over one pixel.
    list.SetFeather(1.0f);
    for (const Data::BusData* bus : *_buses) {
        if (!bus || !bus->VehicleTemplate() || bus->Preview().empty()) {
            continue;
        }
        try {
            auto& picture = assets->Get<Engine::RenderTexture>(bus->Preview());
            list.Clear();
            Paint(*bus->VehicleTemplate(), _pixelsPerMetre, picture.Width(), picture.Height(), list);
            Engine::Graphics::Clear(picture, {0.0f, 0.0f, 0.0f, 0.0f});
            Engine::Graphics::Draw(picture, list);
        } catch (const std::exception& e) {
            Engine::Log::Error("The preview of a bus is not drawn: " + std::string(e.what()));
        }
    }
}

REGISTER_COMPONENT(BusPreviewPainter)

} // namespace UI::Helpers
