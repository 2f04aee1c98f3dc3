#include "app/WorldPainter.hpp"

#include "gameplay/FixedCameraView.hpp"

#include "gameplay/ParkingPlace.hpp"
#include "platform/anim/Animator.hpp"
#include "platform/engine/GameObject.hpp"
#include "platform/engine/Scene.hpp"
#include "platform/engine/Transform.hpp"
#include "platform/engine/World.hpp"
#include "platform/physics/Rigidbody.hpp"
#include "platform/render/Camera.hpp"
#include "platform/render/CanvasRenderer.hpp"
#include "platform/render/Light.hpp"
#include "platform/render/ShapeRenderer.hpp"
#include "platform/vehicle/VehicleBody.hpp"
#include "platform/vehicle/VehicleCameraRig.hpp"

#include <glm/geometric.hpp>
#include <glm/mat4x4.hpp>
#include <glm/trigonometric.hpp>

#include <algorithm>
#include <array>
#include <cmath>

namespace App {
namespace {

using Engine::Color;
using Engine::ShapeKind;
using Canvas = Engine::DrawList;
using Engine::ShapeVisual;

constexpr Color GRASS{0.30f, 0.42f, 0.26f, 1.0f};
constexpr Color GRASS_DARK{0.26f, 0.37f, 0.23f, 1.0f};
constexpr Color PAINT{0.93f, 0.93f, 0.88f, 1.0f};
constexpr Color TYRE{0.07f, 0.07f, 0.08f, 1.0f};
constexpr Color GLASS{0.16f, 0.24f, 0.32f, 1.0f};
constexpr Color SHADOW{0.0f, 0.0f, 0.0f, 0.14f};
/// Where shadows fall from the shapes that cast them: the sun is high in the north-west.
constexpr glm::vec2 SHADOW_OFFSET{0.35f, -0.45f};
/// How far the soft edge of a shadow reaches beyond its shape, metres, in rings.
constexpr std::array<float, 3> SHADOW_SPREAD{0.3f, 0.15f, 0.0f};
/// The boom stands this many degrees up when fully open.
constexpr float BOOM_OPEN_DEGREES = 85.0f;

Color Shade(Color c, float k) {
    return {std::clamp(c.r * k, 0.0f, 1.0f), std::clamp(c.g * k, 0.0f, 1.0f), std::clamp(c.b * k, 0.0f, 1.0f),
            c.a};
}

Color Mix(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

Color WithAlpha(Color c, float a) {
    return {c.r, c.g, c.b, a};
}

/// An object's placement on the ground: local (x, z) to world (x, z), scale included.
struct Frame {
    glm::vec2 Origin{0.0f};
    glm::vec2 Right{1.0f, 0.0f};
    glm::vec2 Forward{0.0f, 1.0f};

    glm::vec2 operator()(float x, float z) const { return Origin + Right * x + Forward * z; }
    glm::vec2 operator()(glm::vec2 p) const { return (*this)(p.x, p.y); }

    /// The frame of a point in this one, turned by `degrees` (positive turns +z towards +x).
    Frame Sub(glm::vec2 at, float degrees) const {
        float r = glm::radians(degrees);
        float c = std::cos(r);
        float s = std::sin(r);
        return {(*this)(at), Right * c - Forward * s, Right * s + Forward * c};
    }
    Frame Shifted(glm::vec2 worldOffset) const { return {Origin + worldOffset, Right, Forward}; }
};

Frame FrameOf(const Engine::Transform& transform) {
    glm::mat4 m = transform.LocalToWorldMatrix();
    return {{m[3].x, m[3].z}, {m[0].x, m[0].z}, {m[2].x, m[2].z}};
}

void Box(Canvas& canvas, const Frame& f, glm::vec2 centre, glm::vec2 size, Color color) {
    glm::vec2 h = size * 0.5f;
    canvas.Quad(f(centre.x - h.x, centre.y - h.y), f(centre.x + h.x, centre.y - h.y),
                f(centre.x + h.x, centre.y + h.y), f(centre.x - h.x, centre.y + h.y), color);
}

/// A box with its corners cut by `cut` metres (a vehicle's rounded outline).
void ChamferedBox(Canvas& canvas, const Frame& f, glm::vec2 centre, glm::vec2 size, float cut, Color color) {
    glm::vec2 h = size * 0.5f;
    cut = std::min({cut, h.x, h.y});
    std::array<glm::vec2, 8> corners{
        f(centre.x - h.x + cut, centre.y - h.y), f(centre.x + h.x - cut, centre.y - h.y),
        f(centre.x + h.x, centre.y - h.y + cut), f(centre.x + h.x, centre.y + h.y - cut),
        f(centre.x + h.x - cut, centre.y + h.y), f(centre.x - h.x + cut, centre.y + h.y),
        f(centre.x - h.x, centre.y + h.y - cut), f(centre.x - h.x, centre.y - h.y + cut),
    };
    canvas.Polygon(corners, color);
}

/// Painted lines around a box, inside its edge.
void BoxOutline(Canvas& canvas, const Frame& f, glm::vec2 centre, glm::vec2 size, float width, Color color) {
    glm::vec2 h = size * 0.5f - glm::vec2(width * 0.5f);
    if (h.x <= 0.0f || h.y <= 0.0f) {
        Box(canvas, f, centre, size, color);
        return;
    }
    std::array<glm::vec2, 4> corners{f(centre.x - h.x, centre.y - h.y), f(centre.x + h.x, centre.y - h.y),
                                     f(centre.x + h.x, centre.y + h.y), f(centre.x - h.x, centre.y + h.y)};
    // The frame may be scaled: widths are measured along its x axis.
    canvas.Polyline(corners, width * glm::length(f.Right), color, true);
}

void Ellipse(Canvas& canvas, const Frame& f, glm::vec2 centre, glm::vec2 radii, Color color,
             int segments = 20) {
    canvas.Ellipse(f(centre), f.Right * radii.x, f.Forward * radii.y, color, segments);
}

/// What a renderer covers, in its object's local (x, z): for boxes, circles and arrows a centre
/// and size; polygons and lines use their points.
struct Outline {
    ShapeKind Kind;
    glm::vec2 Centre{0.0f};
    glm::vec2 Size{1.0f};
};

/// The component of type T on the renderer's parent object, or null.
template <class T>
const T* OnParent(const Engine::ShapeRenderer& r) {
    Engine::Transform* parent = r.GetTransform().Parent();
    return parent ? parent->GetGameObject().GetComponent<T>() : nullptr;
}

/// A gate's boom seen from above as it lifts with its gate's animator (down without one): it
/// shortens towards its hinge (its −x end).
Outline BoomOutline(const Engine::ShapeRenderer& r) {
    const auto* animator = OnParent<Engine::Animator>(r);
    float progress = animator ? std::clamp(animator->Progress(), 0.0f, 1.0f) : 0.0f;
    float lift = glm::radians(BOOM_OPEN_DEGREES) * progress;
    float length = std::max(r.Size().x * std::cos(lift), r.Size().y);
    return {ShapeKind::Box, {-r.Size().x * 0.5f + length * 0.5f, 0.0f}, {length, r.Size().y}};
}

Outline OutlineOf(const Engine::ShapeRenderer& r) {
    if (r.Visual() == ShapeVisual::GateBar) {
        return BoomOutline(r);
    }
    return {r.Kind(), {0.0f, 0.0f}, r.Size()};
}

/// Solid things standing on the ground cast shadows: walls, cars, cones, posts, the bus.
bool CastsShadow(const Engine::ShapeRenderer& r) {
    return r.Layer() >= 2 && r.Layer() <= 5 &&
           (r.Kind() == ShapeKind::Box || r.Kind() == ShapeKind::Circle || r.Kind() == ShapeKind::Polygon);
}

void PaintShadow(Canvas& canvas, const Engine::ShapeRenderer& r) {
    Frame f = FrameOf(r.GetTransform()).Shifted(SHADOW_OFFSET);
    Outline o = OutlineOf(r);
    for (float spread : SHADOW_SPREAD) {
        switch (o.Kind) {
        case ShapeKind::Box:
            ChamferedBox(canvas, f, o.Centre, o.Size + glm::vec2(spread * 2.0f), spread, SHADOW);
            break;
        case ShapeKind::Circle:
            Ellipse(canvas, f, o.Centre, o.Size * 0.5f + glm::vec2(spread), SHADOW);
            break;
        case ShapeKind::Polygon: {
            std::vector<glm::vec2> corners;
            for (glm::vec2 p : r.Points()) {
                corners.push_back(f(p));
            }
            canvas.Polygon(corners, SHADOW);
            return;
        }
        default:
            return;
        }
    }
}

// The kinds, drawn plainly from their descriptions --------------------------------------------

void PaintArrow(Canvas& canvas, const Frame& f, glm::vec2 size, Color color) {
    float w = size.x * 0.5f;
    float l = size.y * 0.5f;
    float head = size.y * 0.45f;
    float shaft = w * 0.42f;
    Box(canvas, f, {0.0f, -l + (size.y - head) * 0.5f}, {shaft * 2.0f, size.y - head + 0.02f}, color);
    canvas.Triangle(f(-w, l - head), f(w, l - head), f(0.0f, l), color);
}

void PaintPlain(Canvas& canvas, const Engine::ShapeRenderer& r, const Frame& f, const Outline& o,
                Color color) {
    switch (o.Kind) {
    case ShapeKind::Box:
        Box(canvas, f, o.Centre, o.Size, color);
        break;
    case ShapeKind::Circle:
        Ellipse(canvas, f, o.Centre, o.Size * 0.5f, color, 24);
        break;
    case ShapeKind::Polygon: {
        std::vector<glm::vec2> corners;
        for (glm::vec2 p : r.Points()) {
            corners.push_back(f(p));
        }
        canvas.Polygon(corners, color);
        break;
    }
    case ShapeKind::Line: {
        std::vector<glm::vec2> points;
        for (glm::vec2 p : r.Points()) {
            points.push_back(f(p));
        }
        canvas.Polyline(points, r.LineWidth() * glm::length(f.Right), color);
        break;
    }
    case ShapeKind::Arrow:
        PaintArrow(canvas, f, o.Size, color);
        break;
    }
}

// The authored visuals ------------------------------------------------------------------------

void PaintGround(Canvas& canvas, const Frame& f, glm::vec2 size, Color asphalt) {
    Box(canvas, f, {0.0f, 0.0f}, size + glm::vec2(0.5f), Shade(asphalt, 0.8f));
    Box(canvas, f, {0.0f, 0.0f}, size, asphalt);
    // Patches of older tarmac, placed by a fixed pattern so every frame looks the same.
    glm::vec2 h = size * 0.5f;
    for (float z = -h.y + 2.0f; z < h.y - 2.0f; z += 4.0f) {
        for (float x = -h.x + 2.0f; x < h.x - 2.0f; x += 4.0f) {
            unsigned hash = static_cast<unsigned>(std::lround(x * 7.0f + 1000.0f)) * 73856093u ^
                            static_cast<unsigned>(std::lround(z * 13.0f + 1000.0f)) * 19349663u;
            if (hash % 3u == 0u) {
                float s = 1.2f + static_cast<float>(hash % 7u) * 0.25f;
                Box(canvas, f, {x + static_cast<float>(hash % 5u) * 0.3f, z}, {s, s * 0.7f},
                    Shade(asphalt, 0.93f));
            }
        }
    }
    // Painted edge lines just inside the lot.
    if (size.x > 3.0f && size.y > 3.0f) {
        BoxOutline(canvas, f, {0.0f, 0.0f}, size - glm::vec2(1.0f), 0.12f, WithAlpha(PAINT, 0.8f));
    }
}

/// The bay of `place` (its parent's ParkingPlace; without one the bay stands empty).
void PaintBay(Canvas& canvas, const Engine::ShapeRenderer& r, const Frame& f,
              const Gameplay::ParkingPlace* place) {
    Color paint = r.FillColor();
    glm::vec2 size = r.Size();
    float width = std::max(r.LineWidth(), 0.05f);
    bool ready = place && place->ParkingHolder() != nullptr && place->CanBeParked();
    Box(canvas, f, {0.0f, 0.0f}, size, WithAlpha(paint, ready ? 0.30f : 0.16f));
    BoxOutline(canvas, f, {0.0f, 0.0f}, size, width, paint);
    // The bay's head: a bar across its front end.
    Box(canvas, f, {0.0f, size.y * 0.5f - width * 2.5f}, {size.x - width * 2.0f, width}, paint);
    if (ready) {
        // Ready: the lines double, and brackets stand out at the corners beyond the bus.
        BoxOutline(canvas, f, {0.0f, 0.0f}, size - glm::vec2(width * 3.0f), width, paint);
        glm::vec2 h = size * 0.5f + glm::vec2(0.35f);
        float arm = 0.9f;
        for (float sx : {-1.0f, 1.0f}) {
            for (float sz : {-1.0f, 1.0f}) {
                std::array<glm::vec2, 3> bracket{f(sx * (h.x - arm), sz * h.y), f(sx * h.x, sz * h.y),
                                                 f(sx * h.x, sz * (h.y - arm))};
                canvas.Polyline(bracket, width * 1.5f, paint);
            }
        }
    }
}

/// The bus driven by `bus` (the VehicleBody on its object; without one it stands parked, its
/// axles where a default tuning puts them).
void PaintBus(Canvas& canvas, const Engine::ShapeRenderer& r, const Frame& f,
              const Engine::VehicleBody* bus) {
    static const Engine::VehicleTuning PARKED;
    glm::vec2 size = r.Size();
    float hw = size.x * 0.5f;
    float hl = size.y * 0.5f;
    Color body = r.FillColor();
    const Engine::VehicleTuning& t = bus ? bus->Tuning() : PARKED;
    float steer = bus ? bus->SteerAngle() : 0.0f;
    bool braking = bus && bus->IsBraking();
    bool reversing = bus && bus->IsReversing();
    // Wheels first: they show a hand's width beyond the body, the front ones turned.
    glm::vec2 tyre{0.34f, 1.0f};
    for (float side : {-1.0f, 1.0f}) {
        Box(canvas, f.Sub({side * (hw - 0.05f), t.RearAxle}, 0.0f), {0.0f, 0.0f}, tyre, TYRE);
        Box(canvas, f.Sub({side * (hw - 0.05f), t.FrontAxle}, steer), {0.0f, 0.0f}, tyre, TYRE);
    }
    ChamferedBox(canvas, f, {0.0f, 0.0f}, size, 0.35f, Shade(body, 0.72f));
    ChamferedBox(canvas, f, {0.0f, 0.0f}, size - glm::vec2(0.12f), 0.3f, body);
    // Roof: a lighter panel between two bands of windows.
    Box(canvas, f, {0.0f, -0.3f}, {size.x - 0.7f, size.y - 2.2f}, Mix(body, Color::White(), 0.18f));
    for (float side : {-1.0f, 1.0f}) {
        Box(canvas, f, {side * (hw - 0.2f), -0.35f}, {0.18f, size.y - 2.4f}, GLASS);
    }
    // Roof units: air conditioning and a hatch.
    Box(canvas, f, {0.0f, hl * 0.15f}, {size.x * 0.45f, size.y * 0.16f}, Shade(body, 0.55f));
    Box(canvas, f, {0.0f, -hl * 0.55f}, {size.x * 0.3f, 0.7f}, Shade(body, 0.8f));
    // Lamps: head lamps in front, brake lights at the back (bright while braking), reversing
    // lamps between them while in reverse.
    Color lamp{1.0f, 0.97f, 0.8f, 1.0f};
    Color brake = braking ? Color{1.0f, 0.12f, 0.1f, 1.0f} : Color{0.42f, 0.05f, 0.05f, 1.0f};
    for (float side : {-1.0f, 1.0f}) {
        Box(canvas, f, {side * (hw - 0.35f), hl - 0.08f}, {0.45f, 0.14f}, lamp);
        Box(canvas, f, {side * (hw - 0.3f), -hl + 0.08f}, {0.42f, 0.16f}, brake);
        if (braking) {
            canvas.Glow(f(side * (hw - 0.3f), -hl - 0.2f), 1.3f, {1.0f, 0.1f, 0.05f, 1.0f}, 0.55f);
        }
        if (reversing) {
            Box(canvas, f, {side * 0.35f, -hl + 0.08f}, {0.3f, 0.14f}, Color::White());
            canvas.Glow(f(side * 0.35f, -hl - 0.4f), 1.6f, Color::White(), 0.45f);
        }
    }
}

void PaintCar(Canvas& canvas, const Frame& f, glm::vec2 size, Color body) {
    float hw = size.x * 0.5f;
    float hl = size.y * 0.5f;
    for (float side : {-1.0f, 1.0f}) {
        for (float z : {hl * 0.62f, -hl * 0.62f}) {
            Box(canvas, f, {side * (hw - 0.08f), z}, {0.26f, 0.62f}, TYRE);
        }
    }
    ChamferedBox(canvas, f, {0.0f, 0.0f}, size, 0.45f, Shade(body, 0.7f));
    ChamferedBox(canvas, f, {0.0f, 0.0f}, size - glm::vec2(0.1f), 0.4f, body);
    // Windscreen, roof, rear window.
    canvas.Quad(f(-hw + 0.2f, hl * 0.22f), f(hw - 0.2f, hl * 0.22f), f(hw - 0.3f, hl * 0.5f),
                f(-hw + 0.3f, hl * 0.5f), GLASS);
    Box(canvas, f, {0.0f, -hl * 0.06f}, {size.x - 0.5f, hl * 0.5f}, Mix(body, Color::White(), 0.12f));
    canvas.Quad(f(-hw + 0.3f, -hl * 0.62f), f(hw - 0.3f, -hl * 0.62f), f(hw - 0.22f, -hl * 0.38f),
                f(-hw + 0.22f, -hl * 0.38f), GLASS);
    for (float side : {-1.0f, 1.0f}) {
        Box(canvas, f, {side * (hw - 0.3f), hl - 0.06f}, {0.38f, 0.1f}, {0.95f, 0.93f, 0.8f, 1.0f});
        Box(canvas, f, {side * (hw - 0.3f), -hl + 0.06f}, {0.38f, 0.1f}, {0.5f, 0.06f, 0.06f, 1.0f});
    }
}

void PaintCone(Canvas& canvas, const Frame& f, glm::vec2 size, Color orange) {
    glm::vec2 r = size * 0.5f;
    Box(canvas, f, {0.0f, 0.0f}, size * 1.05f, Shade(orange, 0.6f));
    Ellipse(canvas, f, {0.0f, 0.0f}, r * 0.85f, orange);
    Ellipse(canvas, f, {0.0f, 0.0f}, r * 0.58f, {0.96f, 0.96f, 0.94f, 1.0f});
    Ellipse(canvas, f, {0.0f, 0.0f}, r * 0.4f, Mix(orange, Color::White(), 0.15f));
    Ellipse(canvas, f, {0.0f, 0.0f}, r * 0.14f, Shade(orange, 0.7f), 12);
}

void PaintBarrier(Canvas& canvas, const Frame& f, glm::vec2 size, Color concrete) {
    Box(canvas, f, {0.0f, 0.0f}, size, Shade(concrete, 0.7f));
    float inset = std::min(size.x, size.y) * 0.22f;
    Box(canvas, f, {0.0f, 0.0f}, size - glm::vec2(inset * 2.0f), Mix(concrete, Color::White(), 0.12f));
    // Joints between the barrier's segments, every two metres along its length.
    bool alongZ = size.y >= size.x;
    float length = alongZ ? size.y : size.x;
    int joints = static_cast<int>(length / 2.0f);
    for (int i = 1; i < joints; ++i) {
        float at = -length * 0.5f + length * static_cast<float>(i) / static_cast<float>(joints);
        glm::vec2 centre = alongZ ? glm::vec2(0.0f, at) : glm::vec2(at, 0.0f);
        glm::vec2 joint = alongZ ? glm::vec2(size.x, 0.06f) : glm::vec2(0.06f, size.y);
        Box(canvas, f, centre, joint, Shade(concrete, 0.6f));
    }
}

void PaintBoom(Canvas& canvas, const Frame& f, const Outline& o, Color red) {
    Box(canvas, f, o.Centre, o.Size, red);
    // White bands along the boom, foreshortened with it.
    float start = o.Centre.x - o.Size.x * 0.5f;
    int bands = std::max(1, static_cast<int>(o.Size.x));
    float band = o.Size.x / static_cast<float>(bands);
    for (int i = 1; i < bands; i += 2) {
        Box(canvas, f, {start + band * (static_cast<float>(i) + 0.5f), 0.0f}, {band, o.Size.y * 0.9f},
            {0.96f, 0.96f, 0.96f, 1.0f});
    }
    Ellipse(canvas, f, {start, 0.0f}, glm::vec2(o.Size.y * 0.9f), Shade(red, 0.6f), 12);
}

void PaintItem(Canvas& canvas, const Engine::ShapeRenderer& r) {
    Frame f = FrameOf(r.GetTransform());
    Outline o = OutlineOf(r);
    Color color = r.FillColor();
    switch (r.Visual()) {
    case ShapeVisual::Plain:
        break;
    case ShapeVisual::Ground:
        PaintGround(canvas, f, o.Size, color);
        return;
    case ShapeVisual::Bay:
        PaintBay(canvas, r, f, OnParent<Gameplay::ParkingPlace>(r));
        return;
    case ShapeVisual::Wall:
        PaintBarrier(canvas, f, o.Size, color);
        return;
    case ShapeVisual::Car:
        PaintCar(canvas, f, o.Size, color);
        return;
    case ShapeVisual::Cone:
        PaintCone(canvas, f, o.Size, color);
        return;
    case ShapeVisual::GateBar:
        PaintBoom(canvas, f, o, color);
        return;
    case ShapeVisual::Bus:
        PaintBus(canvas, r, f, r.GetGameObject().GetComponent<Engine::VehicleBody>());
        return;
    case ShapeVisual::Guide:
        // Guidance floats over the lot: a pale rim makes it stand out from the tarmac.
        PaintArrow(canvas, f, o.Size + glm::vec2(0.3f), WithAlpha(Color::White(), color.a * 0.5f));
        break;
    }
    PaintPlain(canvas, r, f, o, color);
}

void PaintLight(Canvas& canvas, const Engine::Light& light) {
    glm::vec3 p = light.GetTransform().Position();
    Color c = light.GetColor();
    canvas.Glow({p.x, p.z}, light.Range(), c, light.Intensity());
    canvas.Ellipse({p.x, p.z}, {0.2f, 0.0f}, {0.0f, 0.2f}, Mix(c, Color::White(), 0.5f), 12);
}

template <class F>
void ForEachActive(const Engine::GameObject& object, F&& visit) {
    if (!object.ActiveSelf()) {
        return;
    }
    visit(object);
    for (const auto& child : object.Children()) {
        ForEachActive(*child, visit);
    }
}

/// Grass under everything, reaching past the corners of the view however it is turned.
void PaintGrass(Canvas& canvas, const Engine::Sfml::ViewPose& pose, glm::ivec2 pictureSize) {
    float aspect =
        pictureSize.y > 0 ? static_cast<float>(pictureSize.x) / static_cast<float>(pictureSize.y) : 1.0f;
    float reach = pose.ViewHeight * std::max(aspect, 1.0f) + 10.0f;
    glm::vec2 c = pose.Focus;
    canvas.Quad(c + glm::vec2(-reach, -reach), c + glm::vec2(reach, -reach), c + glm::vec2(reach, reach),
                c + glm::vec2(-reach, reach), GRASS);
    // Tufts on a fixed world grid, so the grass moves with the ground.
    float step = 6.0f;
    for (float z = std::floor((c.y - reach) / step) * step; z < c.y + reach; z += step) {
        for (float x = std::floor((c.x - reach) / step) * step; x < c.x + reach; x += step) {
            // Unsigned arithmetic: the hash wraps instead of overflowing.
            unsigned hash = static_cast<unsigned>(static_cast<int>(x)) * 92837111u ^
                            static_cast<unsigned>(static_cast<int>(z)) * 689287499u;
            if (hash % 4u == 0u) {
                canvas.Ellipse({x + static_cast<float>(hash % 5u), z + static_cast<float>((hash >> 4) % 5u)},
                               {1.4f, 0.0f}, {0.0f, 0.9f}, GRASS_DARK, 10);
            }
        }
    }
}

} // namespace

Engine::Sfml::ViewPose WorldPainter::PoseOf(const Engine::Camera& camera) {
    Engine::Sfml::ViewPose pose;
    const Engine::GameObject& object = camera.GetGameObject();
    // The rig's view, unless another of the level's cameras holds the view now (then the
    // transform is where that one put it); a rig stopped at the end of a level keeps its view.
    if (const auto* rig = object.GetComponent<Engine::VehicleCameraRig>();
        rig && rig->ViewHeight() > 0.0f && !Gameplay::FixedCameraView::IsPlacing(camera.GetTransform())) {
        pose.Focus = {rig->Focus().x, rig->Focus().z};
        pose.Heading = rig->Heading();
        pose.ViewHeight = rig->ViewHeight();
        return pose;
    }
    const Engine::Transform& t = camera.GetTransform();
    glm::vec3 position = t.Position();
    glm::vec3 forward = t.Forward();
    pose.Focus = {position.x, position.z};
    if (std::abs(forward.x) > 1e-3f || std::abs(forward.z) > 1e-3f) {
        pose.Heading = glm::degrees(std::atan2(forward.x, forward.z));
    }
    // The view's centre is where the camera looks at the ground; the height seen there follows
    // a default field of view of 50 degrees from the distance to that point.
    float distance = position.y;
    if (forward.y < -1e-3f && position.y > 0.0f) {
        float along = position.y / -forward.y;
        pose.Focus = {position.x + forward.x * along, position.z + forward.z * along};
        distance = along;
    }
    pose.ViewHeight = distance > 0.5f ? 2.0f * distance * std::tan(glm::radians(25.0f)) : 40.0f;
    return pose;
}

bool WorldPainter::IsStill(const Engine::ShapeRenderer& renderer) {
    ShapeVisual visual = renderer.Visual();
    if (visual == ShapeVisual::Bus || visual == ShapeVisual::GateBar || visual == ShapeVisual::Guide) {
        return false;
    }
    for (const Engine::Transform* t = &renderer.GetTransform(); t; t = t->Parent()) {
        const Engine::GameObject& object = t->GetGameObject();
        if (object.GetComponent<Engine::Rigidbody>() || object.GetComponent<Engine::Animator>()) {
            return false;
        }
    }
    return true;
}

void WorldPainter::Paint(Engine::World& world, const Engine::Sfml::ViewPose& pose, glm::ivec2 pictureSize,
                         Canvas& canvas) {
    PaintPart(world, pose, pictureSize, canvas, Part::Everything);
}

void WorldPainter::PaintStill(Engine::World& world, const Engine::Sfml::ViewPose& pose,
                              glm::ivec2 pictureSize, Canvas& canvas) {
    PaintPart(world, pose, pictureSize, canvas, Part::Still);
}

void WorldPainter::PaintMoving(Engine::World& world, const Engine::Sfml::ViewPose& pose,
                               glm::ivec2 pictureSize, Canvas& canvas) {
    PaintPart(world, pose, pictureSize, canvas, Part::Moving);
}

void WorldPainter::PaintPart(Engine::World& world, const Engine::Sfml::ViewPose& pose, glm::ivec2 pictureSize,
                             Canvas& canvas, Part part) {
    canvas.Clear();
    if (part != Part::Moving) {
        PaintGrass(canvas, pose, pictureSize);
    }
    _items.clear();
    _lights.clear();
    auto collect = [this](const Engine::GameObject& object) {
        for (const auto& component : object.Components()) {
            if (auto* shape = dynamic_cast<const Engine::ShapeRenderer*>(component.get())) {
                if (shape->IsActiveAndEnabled()) {
                    _items.push_back({shape, nullptr, shape->Layer(), shape->Order(), IsStill(*shape)});
                }
            } else if (auto* painter = dynamic_cast<const Engine::CanvasRenderer*>(component.get())) {
                if (painter->IsActiveAndEnabled()) {
                    _items.push_back({nullptr, painter, painter->Layer(), painter->Order(), false});
                }
            } else if (auto* light = dynamic_cast<const Engine::Light*>(component.get())) {
                if (light->IsActiveAndEnabled()) {
                    _lights.push_back(light);
                }
            }
        }
    };
    for (Engine::Scene* scene : {&world.PersistentScene(), &world.ActiveScene()}) {
        for (const auto& root : scene->Roots()) {
            ForEachActive(*root, collect);
        }
    }
    if (part != Part::Everything) {
        bool still = part == Part::Still;
        std::erase_if(_items, [still](const Item& item) { return item.Still != still; });
        if (still) {
            _lights.clear();
        }
    }
    std::stable_sort(_items.begin(), _items.end(), [](const Item& a, const Item& b) {
        return a.Layer != b.Layer ? a.Layer < b.Layer : a.Order < b.Order;
    });

    // Ground and markings first, then the shadows of everything standing on them, then the rest.
    auto standing = std::find_if(_items.begin(), _items.end(), [](const Item& i) { return i.Layer >= 2; });
    auto paint = [&canvas](const Item& item) {
        if (item.Painter) {
            item.Painter->Paint(canvas);
        } else {
            PaintItem(canvas, *item.Renderer);
        }
    };
    for (auto it = _items.begin(); it != standing; ++it) {
        paint(*it);
    }
    for (auto it = standing; it != _items.end(); ++it) {
        if (it->Renderer && CastsShadow(*it->Renderer)) {
            PaintShadow(canvas, *it->Renderer);
        }
    }
    for (auto it = standing; it != _items.end(); ++it) {
        paint(*it);
    }
    for (const Engine::Light* light : _lights) {
        PaintLight(canvas, *light);
    }
}

} // namespace App
