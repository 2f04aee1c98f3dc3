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
    int Layer = 0;
    /// A section of the bus's body (visual "bus"), drawn with its roof and windows.
    bool Body = false;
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
            int layer = 0;
            std::string visual;
            fields.Read("shape", shape);
            fields.Read("size", size);
            fields.Read("color", color);
            fields.Read("layer", layer);
            fields.Read("visual", visual);
            if (shape == "box") {
                out.push_back({at, size, color, layer, visual == "bus"});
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

namespace {

std::vector<Shape> ShapesOf(const Engine::ObjectTemplate& vehicle) {
    std::vector<Shape> shapes;
    Collect(Engine::JsonFields(vehicle.Description(), vehicle.File(), "/object"), {0.0f, 0.0f}, shapes);
    // Lower layers first (an articulated bus's bellows under its two halves); the same layer in
    // the template's order.
    std::stable_sort(shapes.begin(), shapes.end(),
                     [](const Shape& a, const Shape& b) { return a.Layer < b.Layer; });
    return shapes;
}

/// The bus's extent along its length: the rearmost and the foremost point of its shapes.
void Extent(const std::vector<Shape>& shapes, float& rear, float& front) {
    rear = 0.0f;
    front = 0.0f;
    for (size_t i = 0; i < shapes.size(); ++i) {
        float r = shapes[i].Centre.y - shapes[i].Size.y * 0.5f;
        float f = shapes[i].Centre.y + shapes[i].Size.y * 0.5f;
        rear = i == 0 ? r : std::min(rear, r);
        front = i == 0 ? f : std::max(front, f);
    }
}

void PaintBody(const Shape& body, const Engine::DrawRect& b, float pixelsPerMetre, Engine::DrawList& list) {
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
}

} // namespace

float BusPreviewPainter::Length(const Engine::ObjectTemplate& vehicle) {
    float rear = 0.0f, front = 0.0f;
    Extent(ShapesOf(vehicle), rear, front);
    return front - rear;
}

void BusPreviewPainter::Paint(const Engine::ObjectTemplate& vehicle, float pixelsPerMetre, int width,
                              int height, Engine::DrawList& list) {
    std::vector<Shape> shapes = ShapesOf(vehicle);
    if (shapes.empty()) {
        return;
    }
    // The middle of the bus's length in the middle of the picture.
    float rear = 0.0f, front = 0.0f;
    Extent(shapes, rear, front);
    const float middleZ = (rear + front) * 0.5f;
    const glm::vec2 centre{static_cast<float>(width) * 0.5f, static_cast<float>(height) * 0.5f};
    // Nose (+z) to the right, the bus's right side (+x) down.
    auto toPicture = [&](const Shape& s) {
        glm::vec2 middle = centre + glm::vec2(s.Centre.y - middleZ, s.Centre.x) * pixelsPerMetre;
        glm::vec2 size = glm::vec2(s.Size.y, s.Size.x) * pixelsPerMetre;
        return Engine::DrawRect{middle.x - size.x * 0.5f, middle.y - size.y * 0.5f, size.x, size.y};
    };
    // A template without a body shape draws its first shape as the body.
    bool anyBody = std::any_of(shapes.begin(), shapes.end(), [](const Shape& s) { return s.Body; });
    for (size_t i = 0; i < shapes.size(); ++i) {
        Engine::DrawRect r = toPicture(shapes[i]);
        if (shapes[i].Body || (!anyBody && i == 0)) {
            PaintBody(shapes[i], r, pixelsPerMetre, list);
        } else {
            list.RoundedRect(r, std::min(r.Width, r.Height) * 0.3f, shapes[i].Color);
        }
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
    // One scale for every bus, small enough for the longest to fit its picture.
    float scale = _pixelsPerMetre;
    for (const Data::BusData* bus : *_buses) {
        if (!bus || !bus->VehicleTemplate() || bus->Preview().empty()) {
            continue;
        }
        try {
            auto& picture = assets->Get<Engine::RenderTexture>(bus->Preview());
            float length = Length(*bus->VehicleTemplate());
            if (length > 0.0f) {
                scale = std::min(scale, static_cast<float>(picture.Width()) * FILL / length);
            }
        } catch (const std::exception&) {
            // Reported below, where the picture is painted.
        }
    }
    for (const Data::BusData* bus : *_buses) {
        if (!bus || !bus->VehicleTemplate() || bus->Preview().empty()) {
            continue;
        }
        try {
            auto& picture = assets->Get<Engine::RenderTexture>(bus->Preview());
            list.Clear();
            Paint(*bus->VehicleTemplate(), scale, picture.Width(), picture.Height(), list);
            Engine::Graphics::Clear(picture, {0.0f, 0.0f, 0.0f, 0.0f});
            Engine::Graphics::Draw(picture, list);
        } catch (const std::exception& e) {
            Engine::Log::Error("The preview of a bus is not drawn: " + std::string(e.what()));
        }
    }
}

REGISTER_COMPONENT(BusPreviewPainter)

} // namespace UI::Helpers
