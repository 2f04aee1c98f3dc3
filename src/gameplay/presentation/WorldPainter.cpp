#include "gameplay/presentation/WorldPainter.hpp"

#include "gameplay/FixedCameraView.hpp"
#include "gameplay/ParkingPlace.hpp"
#include "platform/anim/Animator.hpp"
#include "platform/engine/EngineContext.hpp"
#include "platform/engine/GameObject.hpp"
#include "platform/engine/Scene.hpp"
#include "platform/engine/Transform.hpp"
#include "platform/engine/World.hpp"
#include "platform/physics/Rigidbody.hpp"
#include "platform/render/Camera.hpp"
#include "platform/render/CanvasRenderer.hpp"
#include "platform/render/Light.hpp"
#include "platform/render/ShapeRenderer.hpp"
#include "platform/vehicle/TrailerAxle.hpp"
#include "platform/vehicle/VehicleBody.hpp"
#include "platform/vehicle/VehicleCameraRig.hpp"

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>
#include <glm/mat4x4.hpp>
#include <glm/trigonometric.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace Gameplay {
namespace {

using Engine::Color;
using Engine::ShapeKind;
using Canvas = Engine::DrawList;
using Engine::ShapeVisual;
using Look = WorldLook::Kind;

constexpr Color TYRE{0.07f, 0.07f, 0.08f, 1.0f};
constexpr Color SHADOW{0.0f, 0.0f, 0.0f, 0.13f};
/// Where shadows fall from the shapes that cast them: the sun is high in the north-west.
constexpr glm::vec2 SHADOW_OFFSET{0.35f, -0.45f};
/// How far the soft edge of a shadow reaches beyond its shape, metres, in rings.
constexpr std::array<float, 3> SHADOW_SPREAD{0.3f, 0.15f, 0.0f};
/// The boom stands this many degrees up when fully open.
constexpr float BOOM_OPEN_DEGREES = 85.0f;
/// The bus blinks its indicators while its wheels are turned past this share of their reach.
constexpr float HARD_STEER = 0.55f;
/// Trees keep this far from every lot's edge (metres), crown included.
constexpr float TREE_CLEARANCE = 3.0f;

/// The colours of one look.
struct Palette {
    Color Surround;      ///< beyond the lots: grass, or the depot's concrete yard
    Color SurroundDark;  ///< tufts and cracks on it
    Color Kerb;
    Color Paint;
    Color Glass;
    Color TreeDark;
    Color TreeLight;
    float Dim;           ///< how much of its own colour a thing keeps (night darkens)
    float AsphaltDim;
    float ShadowAlpha;   ///< shadows at night are faint: there is no sun
    bool Night;
};

const Palette& PaletteOf(Look look) {
    static const Palette DAY{{0.33f, 0.46f, 0.27f, 1.0f}, {0.28f, 0.40f, 0.23f, 1.0f}, {0.70f, 0.71f, 0.72f, 1.0f},
                             {0.93f, 0.93f, 0.88f, 1.0f}, {0.14f, 0.20f, 0.28f, 1.0f}, {0.17f, 0.30f, 0.17f, 1.0f},
                             {0.25f, 0.41f, 0.23f, 1.0f}, 1.0f, 1.0f, 1.0f, false};
    static const Palette DEPOT{{0.47f, 0.48f, 0.50f, 1.0f}, {0.42f, 0.43f, 0.45f, 1.0f}, {0.66f, 0.67f, 0.69f, 1.0f},
                               {0.93f, 0.93f, 0.90f, 1.0f}, {0.14f, 0.20f, 0.28f, 1.0f}, {0.17f, 0.30f, 0.17f, 1.0f},
                               {0.25f, 0.41f, 0.23f, 1.0f}, 1.0f, 1.05f, 1.0f, false};
    static const Palette NIGHT{{0.07f, 0.11f, 0.09f, 1.0f}, {0.05f, 0.09f, 0.07f, 1.0f}, {0.22f, 0.23f, 0.26f, 1.0f},
                               {0.50f, 0.51f, 0.52f, 1.0f}, {0.08f, 0.11f, 0.16f, 1.0f}, {0.05f, 0.10f, 0.07f, 1.0f},
                               {0.08f, 0.15f, 0.10f, 1.0f}, 0.72f, 0.42f, 0.5f, true};
    switch (look) {
    case Look::Depot:
        return DEPOT;
    case Look::Night:
        return NIGHT;
    case Look::Day:
        break;
    }
    return DAY;
}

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

/// A fixed pseudo-random number for a pair of grid cells, so every frame looks the same.
std::uint32_t Hash(int x, int z, std::uint32_t salt = 0u) {
    std::uint32_t h = static_cast<std::uint32_t>(x) * 0x8da6b343u ^ static_cast<std::uint32_t>(z) * 0xd8163841u ^
                      salt * 0xcb1ab31fu;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return h;
}

/// The hash as a number in 0 .. 1.
float Unit(std::uint32_t h) {
    return static_cast<float>(h & 0xffffu) / 65535.0f;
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
    /// The local (x, z) of a world point (the frame's axes are at right angles).
    glm::vec2 Local(glm::vec2 world) const {
        glm::vec2 d = world - Origin;
        return {glm::dot(d, Right) / glm::dot(Right, Right), glm::dot(d, Forward) / glm::dot(Forward, Forward)};
    }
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

/// The band a box of `outer` size shows around the box of `inner` size at its centre drawn over
/// it, alone: every pixel filled once. Its inner edge meets that box's corners exactly.
void BoxBand(Canvas& canvas, const Frame& f, glm::vec2 centre, glm::vec2 outer, glm::vec2 inner,
             Color color) {
    glm::vec2 o = outer * 0.5f;
    glm::vec2 i = inner * 0.5f;
    std::array<glm::vec2, 4> out{f(centre.x - o.x, centre.y - o.y), f(centre.x + o.x, centre.y - o.y),
                                 f(centre.x + o.x, centre.y + o.y), f(centre.x - o.x, centre.y + o.y)};
    std::array<glm::vec2, 4> in{f(centre.x - i.x, centre.y - i.y), f(centre.x + i.x, centre.y - i.y),
                                f(centre.x + i.x, centre.y + i.y), f(centre.x - i.x, centre.y + i.y)};
    for (std::size_t k = 0; k < 4; ++k) {
        std::size_t next = (k + 1) % 4;
        canvas.Quad(out[k], out[next], in[next], in[k], color);
    }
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

/// Wear on a painted line from `a` to `b` (local): small flecks of the ground showing through,
/// about one every `every` metres, placed by a fixed pattern.
void Wear(Canvas& canvas, const Frame& f, glm::vec2 a, glm::vec2 b, float width, Color ground, float every) {
    glm::vec2 d = b - a;
    float length = glm::length(d);
    if (length <= 0.0f) {
        return;
    }
    glm::vec2 along = d / length;
    glm::vec2 across{-along.y, along.x};
    int count = static_cast<int>(length / every);
    for (int i = 0; i < count; ++i) {
        std::uint32_t h = Hash(static_cast<int>(a.x * 10.0f) + i, static_cast<int>(a.y * 10.0f), 7u);
        float t = (static_cast<float>(i) + Unit(h)) * every;
        float side = Unit(h >> 16) < 0.5f ? -1.0f : 1.0f;
        glm::vec2 c = a + along * t + across * side * width * 0.3f;
        glm::vec2 s = along * (0.1f + Unit(h >> 8) * 0.25f) * 0.5f;
        glm::vec2 w = across * width * 0.22f;
        canvas.Quad(f(c - s - w), f(c + s - w), f(c + s + w), f(c - s + w), WithAlpha(ground, 0.75f));
    }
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

/// What changes from frame to frame: anything on a vehicle, booms, guidance, and whatever hangs
/// on a body that physics moves or on an animator.
bool Moves(const Engine::ShapeRenderer& r) {
    if (r.Visual() == ShapeVisual::GateBar || r.Visual() == ShapeVisual::Guide) {
        return true;
    }
    for (const Engine::GameObject* o = &r.GetGameObject(); o; o = o->Parent()) {
        const auto* body = o->GetComponent<Engine::Rigidbody>();
        if ((body && body->Type() != Engine::BodyType::Static) || o->GetComponent<Engine::VehicleBody>() ||
            o->GetComponent<Engine::Animator>()) {
            return true;
        }
    }
    return false;
}

struct Scratch {
    std::vector<glm::vec2> Points;
    /// A shadow's outlines, one spread and the next.
    std::array<std::vector<glm::vec2>, 2> Rings;
};

/// Kept by the engine context whose world is painted, so a frame's outlines allocate nothing.
Scratch& TheScratch() {
    return Engine::EngineContext::Current().Locals().Get<Scratch>();
}

/// The outline of a box's or a circle's shadow grown by `spread` metres (a box's corners cut by
/// as much), into `out`: for the same shape, the outlines of every spread have their points at
/// the same places around it.
void ShadowOutline(const Outline& o, const Frame& f, float spread, std::vector<glm::vec2>& out) {
    out.clear();
    if (o.Kind == ShapeKind::Box) {
        glm::vec2 h = (o.Size + glm::vec2(spread * 2.0f)) * 0.5f;
        float cut = std::min({spread, h.x, h.y});
        glm::vec2 c = o.Centre;
        out.assign({f(c.x - h.x + cut, c.y - h.y), f(c.x + h.x - cut, c.y - h.y),
                    f(c.x + h.x, c.y - h.y + cut), f(c.x + h.x, c.y + h.y - cut),
                    f(c.x + h.x - cut, c.y + h.y), f(c.x - h.x + cut, c.y + h.y),
                    f(c.x - h.x, c.y + h.y - cut), f(c.x - h.x, c.y - h.y + cut)});
        return;
    }
    constexpr int SEGMENTS = 20;
    glm::vec2 centre = f(o.Centre);
    glm::vec2 radii = o.Size * 0.5f + glm::vec2(spread);
    glm::vec2 axisA = f.Right * radii.x;
    glm::vec2 axisB = f.Forward * radii.y;
    for (int i = 0; i < SEGMENTS; ++i) {
        float angle = 2.0f * glm::pi<float>() * static_cast<float>(i) / static_cast<float>(SEGMENTS);
        out.push_back(centre + axisA * std::cos(angle) + axisB * std::sin(angle));
    }
}

/// A soft shadow: rings of growing darkness around a core, as if a shade of `shadow` were laid
/// once for each spread of SHADOW_SPREAD, each over the last, but every pixel filled once.
void PaintShadow(Canvas& canvas, const Engine::ShapeRenderer& r, float alpha) {
    Frame f = FrameOf(r.GetTransform()).Shifted(SHADOW_OFFSET);
    Outline o = OutlineOf(r);
    Color shadow = WithAlpha(SHADOW, SHADOW.a * alpha);
    Scratch& scratch = TheScratch();
    if (o.Kind == ShapeKind::Polygon) {
        auto& corners = scratch.Points;
        corners.clear();
        for (glm::vec2 p : r.Points()) {
            corners.push_back(f(p));
        }
        canvas.Polygon(corners, shadow);
        return;
    }
    if (o.Kind != ShapeKind::Box && o.Kind != ShapeKind::Circle) {
        return;
    }
    // Where k of the shades lie over each other, 1 − (1 − a)^k of the ground is shaded.
    float clear = 1.0f;
    for (std::size_t k = 0; k < SHADOW_SPREAD.size(); ++k) {
        clear *= 1.0f - shadow.a;
        Color layered = WithAlpha(shadow, 1.0f - clear);
        auto& grown = scratch.Rings[0];
        ShadowOutline(o, f, SHADOW_SPREAD[k], grown);
        if (k + 1 == SHADOW_SPREAD.size()) {
            canvas.Polygon(grown, layered);
            break;
        }
        // The ring between this spread's outline and the next one's, inside it.
        auto& within = scratch.Rings[1];
        ShadowOutline(o, f, SHADOW_SPREAD[k + 1], within);
        for (std::size_t i = 0; i < grown.size(); ++i) {
            std::size_t next = (i + 1) % grown.size();
            canvas.Quad(grown[i], grown[next], within[next], within[i], layered);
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
    case ShapeKind::Polygon:
    case ShapeKind::Line: {
        auto& points = TheScratch().Points;
        points.clear();
        for (glm::vec2 p : r.Points()) {
            points.push_back(f(p));
        }
        if (o.Kind == ShapeKind::Polygon) {
            canvas.Polygon(points, color);
        } else {
            canvas.Polyline(points, r.LineWidth() * glm::length(f.Right), color);
        }
        break;
    }
    case ShapeKind::Arrow:
        PaintArrow(canvas, f, o.Size, color);
        break;
    }
}

// The authored visuals ------------------------------------------------------------------------

void PaintGround(Canvas& canvas, const Frame& f, glm::vec2 size, Color authored, const Palette& p) {
    Color asphalt = Shade(authored, p.AsphaltDim);
    // A kerb around the lot, then the asphalt. The kerb is two bands around the asphalt rather
    // than boxes under it: the lot is most of the picture, filled once instead of three times.
    BoxBand(canvas, f, {0.0f, 0.0f}, size + glm::vec2(0.7f), size + glm::vec2(0.5f), Shade(p.Kerb, 0.8f));
    BoxBand(canvas, f, {0.0f, 0.0f}, size + glm::vec2(0.5f), size, p.Kerb);
    Box(canvas, f, {0.0f, 0.0f}, size, asphalt);
    glm::vec2 h = size * 0.5f;
    // Patches of older tarmac, then a fine grain of light and dark specks: a few per cell of a
    // fixed grid, so every frame looks the same and a lot costs a few hundred triangles.
    for (float z = -h.y + 2.0f; z < h.y - 2.0f; z += 4.0f) {
        for (float x = -h.x + 2.0f; x < h.x - 2.0f; x += 4.0f) {
            std::uint32_t hash = Hash(static_cast<int>(std::lround(x)), static_cast<int>(std::lround(z)), 1u);
            if (hash % 4u == 0u) {
                float s = 1.2f + Unit(hash >> 3) * 1.6f;
                Box(canvas, f, {x + Unit(hash >> 11) * 1.2f, z}, {s, s * 0.6f}, Shade(asphalt, 0.94f));
            }
        }
    }
    constexpr float GRAIN = 1.6f;
    for (float z = -h.y + GRAIN * 0.5f; z < h.y; z += GRAIN) {
        for (float x = -h.x + GRAIN * 0.5f; x < h.x; x += GRAIN) {
            std::uint32_t hash = Hash(static_cast<int>(std::floor(x / GRAIN)), static_cast<int>(std::floor(z / GRAIN)), 2u);
            if (hash % 3u != 0u) {
                continue;
            }
            float s = 0.07f + Unit(hash >> 5) * 0.1f;
            glm::vec2 at{x + (Unit(hash >> 9) - 0.5f) * GRAIN * 0.8f, z + (Unit(hash >> 17) - 0.5f) * GRAIN * 0.8f};
            Color speck = (hash >> 4) % 2u == 0u ? Shade(asphalt, 1.25f) : Shade(asphalt, 0.8f);
            Box(canvas, f, at, {s, s}, speck);
        }
    }
    // Painted edge lines just inside the lot, worn in places.
    if (size.x > 3.0f && size.y > 3.0f) {
        constexpr float LINE = 0.12f;
        glm::vec2 e = h - glm::vec2(0.5f);
        BoxOutline(canvas, f, {0.0f, 0.0f}, size - glm::vec2(1.0f), LINE, WithAlpha(p.Paint, 0.75f));
        std::array<glm::vec2, 4> c{glm::vec2(-e.x, -e.y), glm::vec2(e.x, -e.y), glm::vec2(e.x, e.y),
                                   glm::vec2(-e.x, e.y)};
        for (std::size_t i = 0; i < c.size(); ++i) {
            Wear(canvas, f, c[i], c[(i + 1) % c.size()], LINE, asphalt, 1.7f);
        }
    }
}

/// The bay's painted lines: a box of lines with a bar across its head, worn in places. At night
/// the paint glows.
void PaintBay(Canvas& canvas, const Engine::ShapeRenderer& r, const Frame& f, const Palette& p) {
    Color paint = r.FillColor();
    glm::vec2 size = r.Size();
    float width = std::max(r.LineWidth(), 0.05f);
    if (p.Night) {
        // A halo around the lines: wide faint bands under them.
        for (float spread : {0.9f, 0.5f, 0.25f}) {
            BoxOutline(canvas, f, {0.0f, 0.0f}, size + glm::vec2(spread), width + spread,
                       WithAlpha(paint, 0.1f));
        }
    }
    Box(canvas, f, {0.0f, 0.0f}, size, WithAlpha(paint, p.Night ? 0.12f : 0.16f));
    BoxOutline(canvas, f, {0.0f, 0.0f}, size, width, paint);
    // The bay's head: a bar across its front end.
    Box(canvas, f, {0.0f, size.y * 0.5f - width * 2.5f}, {size.x - width * 2.0f, width}, paint);
    glm::vec2 e = size * 0.5f - glm::vec2(width * 0.5f);
    Color asphalt{0.23f * p.AsphaltDim, 0.24f * p.AsphaltDim, 0.26f * p.AsphaltDim, 1.0f};
    Wear(canvas, f, {-e.x, -e.y}, {-e.x, e.y}, width, asphalt, 2.3f);
    Wear(canvas, f, {e.x, e.y}, {e.x, -e.y}, width, asphalt, 2.3f);
}

/// The bay's ready state (its parent's ParkingPlace holds the bus where it may park): the
/// lines double and brackets stand out at the corners beyond the bus, so it reads without
/// colour. Nothing while it is not ready.
void PaintBayReady(Canvas& canvas, const Engine::ShapeRenderer& r, const Frame& f) {
    const auto* place = OnParent<ParkingPlace>(r);
    if (!place || place->ParkingHolder() == nullptr || !place->CanBeParked()) {
        return;
    }
    Color paint = r.FillColor();
    glm::vec2 size = r.Size();
    float width = std::max(r.LineWidth(), 0.05f);
    Box(canvas, f, {0.0f, 0.0f}, size, WithAlpha(paint, 0.14f));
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

/// What a bus shows of its state.
struct BusState {
    float Steer = 0.0f;
    float MaxSteer = 30.0f;
    float FrontAxle = 3.3f;
    float RearAxle = -2.6f;
    bool Driven = false;
    bool Braking = false;
    bool Reversing = false;
    /// The rear half of an articulated bus: one unsteered axle at `TrailerAxle`, no nose (the
    /// bellows join it to the front), lit by the front half's pedals.
    bool Trailer = false;
    float TrailerAxle = -1.0f;
    /// The front half of an articulated bus: its back is the hinge, so it has no lamps there.
    bool Pulls = false;
};

BusState StateOf(const Engine::VehicleBody* bus) {
    BusState s;
    if (!bus) {
        return s;
    }
    const Engine::VehicleTuning& t = bus->Tuning();
    s = {bus->SteerAngle(), t.MaxSteerAngle, t.FrontAxle, t.RearAxle, true, bus->IsBraking(), bus->IsReversing()};
    return s;
}

/// The state of the bus a renderer draws: a bus of its own, or the rear half of one.
BusState StateOf(const Engine::ShapeRenderer& r) {
    const Engine::GameObject& object = r.GetGameObject();
    if (const auto* trailer = object.GetComponent<Engine::TrailerAxle>()) {
        BusState s = StateOf(trailer->Lead());
        s.Trailer = true;
        s.TrailerAxle = trailer->Axle();
        s.Steer = 0.0f;
        return s;
    }
    BusState s = StateOf(object.GetComponent<Engine::VehicleBody>());
    s.Pulls = s.Driven && object.GetComponentInChildren<Engine::TrailerAxle>() != nullptr;
    return s;
}

/// A bus, nose towards local +z: everything inside its outline (the wheels, mirrors and lamps
/// reach its edges, the body stands a little inside them).
void PaintBus(Canvas& canvas, const Frame& f, glm::vec2 size, Color authored, const BusState& s, double seconds,
              const Palette& p) {
    float hw = size.x * 0.5f;
    float hl = size.y * 0.5f;
    Color body = Shade(authored, p.Dim);
    constexpr float SIDE = 0.12f;  // the wheels and mirrors stand this far beyond the body
    float bw = hw - SIDE;
    // Wheels: their outer edge is the bus's edge, the front ones turned with the steering.
    glm::vec2 tyre{0.3f, 1.0f};
    float wheelX = hw - tyre.x * 0.5f;
    // A turned wheel's corners must stay inside: it turns about a point a little further in.
    float turn = std::abs(glm::radians(s.Steer));
    float turnedX = hw - (tyre.x * 0.5f * std::cos(turn) + tyre.y * 0.5f * std::sin(turn));
    // A short body (a bus's rear half drawn on its own) keeps its wheels inside it.
    float axleReach = std::max(hl - tyre.y * 0.5f, 0.0f);
    float frontAxle = std::clamp(s.FrontAxle, -axleReach, axleReach);
    float rearAxle = std::clamp(s.RearAxle, -axleReach, axleReach);
    for (float side : {-1.0f, 1.0f}) {
        if (s.Trailer) {
            Box(canvas, f.Sub({side * wheelX, std::clamp(s.TrailerAxle, -axleReach, axleReach)}, 0.0f), {0.0f, 0.0f},
                tyre, TYRE);
            continue;
        }
        Box(canvas, f.Sub({side * wheelX, rearAxle}, 0.0f), {0.0f, 0.0f}, tyre, TYRE);
        Box(canvas, f.Sub({side * std::min(wheelX, turnedX), frontAxle}, s.Steer), {0.0f, 0.0f}, tyre, TYRE);
    }
    // Mirrors on arms at the front corners.
    for (float side : {-1.0f, 1.0f}) {
        if (!s.Trailer) {
            Box(canvas, f, {side * (bw + SIDE * 0.5f), hl - 0.75f}, {SIDE, 0.32f}, Shade(body, 0.35f));
        }
    }
    ChamferedBox(canvas, f, {0.0f, 0.0f}, {bw * 2.0f, size.y}, 0.35f, Shade(body, 0.7f));
    ChamferedBox(canvas, f, {0.0f, 0.0f}, {bw * 2.0f - 0.12f, size.y - 0.12f}, 0.3f, body);
    // The windscreen wraps round the nose; side windows run along the roof's edges.
    Color glass = p.Glass;
    if (!s.Trailer) {
        canvas.Quad(f(-bw + 0.1f, hl - 0.95f), f(bw - 0.1f, hl - 0.95f), f(bw - 0.16f, hl - 0.22f),
                    f(-bw + 0.16f, hl - 0.22f), Mix(glass, {0.55f, 0.75f, 0.9f, 1.0f}, p.Night ? 0.25f : 0.7f));
    }
    for (float side : {-1.0f, 1.0f}) {
        Box(canvas, f, {side * (bw - 0.14f), -0.45f}, {0.16f, size.y - 2.7f}, glass);
    }
    // Doors on the kerb side (+x): dark gaps in the window band, one by the front, one mid-way.
    for (float z : {hl - 1.6f, -0.4f}) {
        Box(canvas, f, {bw - 0.14f, z}, {0.2f, 1.15f}, Shade(body, 0.45f));
        Box(canvas, f, {bw - 0.14f, z}, {0.2f, 0.05f}, Shade(body, 0.8f));
    }
    // The roof: a lighter panel, an air-conditioning unit, two hatches, the destination board.
    Box(canvas, f, {0.0f, -0.4f}, {bw * 2.0f - 0.6f, size.y - 2.6f}, Mix(body, Color::White(), 0.14f));
    Box(canvas, f, {0.0f, hl * 0.12f}, {bw * 1.15f, size.y * 0.15f}, Shade(body, 0.78f));
    Box(canvas, f, {0.0f, hl * 0.12f}, {bw * 0.95f, size.y * 0.12f}, Mix(body, Color::White(), 0.35f));
    for (float z : {-hl * 0.35f, -hl * 0.7f}) {
        Box(canvas, f, {0.0f, z}, {0.7f, 0.7f}, Shade(body, 0.72f));
    }
    Box(canvas, f, {0.0f, hl - 0.12f}, {bw * 1.2f, 0.12f}, Shade(body, 0.4f));
    // The back: the engine's grille.
    Box(canvas, f, {0.0f, -hl + 0.3f}, {bw, 0.25f}, Shade(body, 0.5f));
    // Lamps: head lamps at the nose; brake lights at the back, bright while braking; white
    // reversing lamps beside them in reverse; amber indicators at the corners that blink on the
    // side the bus turns to while it steers hard.
    Color lamp = s.Driven ? Color{1.0f, 0.97f, 0.82f, 1.0f} : Shade({0.85f, 0.85f, 0.8f, 1.0f}, p.Dim);
    Color brake = s.Braking ? Color{1.0f, 0.12f, 0.1f, 1.0f} : Shade({0.45f, 0.06f, 0.06f, 1.0f}, p.Dim);
    bool blinkOn = std::fmod(seconds, 0.8) < 0.45;
    float steerShare = s.MaxSteer > 0.0f ? s.Steer / s.MaxSteer : 0.0f;
    for (float side : {-1.0f, 1.0f}) {
        if (!s.Trailer) {
            Box(canvas, f, {side * (hw - 0.4f), hl - 0.06f}, {0.5f, 0.12f}, lamp);
        }
        if (!s.Pulls) {
            Box(canvas, f, {side * (hw - 0.32f), -hl + 0.07f}, {0.42f, 0.14f}, brake);
        }
        bool indicating = blinkOn && s.Driven && steerShare * side > HARD_STEER;
        Color amber = indicating ? Color{1.0f, 0.7f, 0.1f, 1.0f} : Shade({0.55f, 0.38f, 0.08f, 1.0f}, p.Dim);
        Box(canvas, f, {side * (hw - 0.07f), hl - 0.1f}, {0.14f, 0.2f}, amber);
        Box(canvas, f, {side * (hw - 0.07f), -hl + 0.1f}, {0.14f, 0.2f}, amber);
        Color reverse = s.Reversing ? Color::White() : Shade({0.6f, 0.6f, 0.6f, 1.0f}, p.Dim);
        if (!s.Pulls) {
            Box(canvas, f, {side * 0.3f, -hl + 0.07f}, {0.26f, 0.12f}, reverse);
        }
    }
}

/// The light a bus throws: its lamps' glows (brake, reversing, indicators) and, at night, the
/// beams of its head lamps on the ground ahead.
void PaintBusLight(Canvas& canvas, const Frame& f, glm::vec2 size, const BusState& s, double seconds,
                   const Palette& p) {
    float hw = size.x * 0.5f;
    float hl = size.y * 0.5f;
    glm::vec2 ahead = glm::normalize(f.Forward);
    bool blinkOn = std::fmod(seconds, 0.8) < 0.45;
    float steerShare = s.MaxSteer > 0.0f ? s.Steer / s.MaxSteer : 0.0f;
    for (float side : {-1.0f, 1.0f}) {
        if (s.Braking && !s.Pulls) {
            canvas.Glow(f(side * (hw - 0.3f), -hl - 0.2f), 1.3f, {1.0f, 0.1f, 0.05f, 1.0f}, 0.55f);
        }
        if (s.Reversing && !s.Pulls) {
            canvas.Glow(f(side * 0.35f, -hl - 0.4f), 1.6f, Color::White(), 0.45f);
        }
        if (blinkOn && steerShare * side > HARD_STEER) {
            canvas.Glow(f(side * (hw - 0.05f), hl - 0.1f), 0.9f, {1.0f, 0.6f, 0.05f, 1.0f}, 0.6f);
            canvas.Glow(f(side * (hw - 0.05f), -hl + 0.1f), 0.9f, {1.0f, 0.6f, 0.05f, 1.0f}, 0.6f);
        }
        if (p.Night && !s.Trailer) {
            glm::vec2 lampAt = f(side * (hw - 0.4f), hl);
            canvas.LightFan(lampAt, ahead, 14.0f, glm::radians(17.0f), {1.0f, 0.95f, 0.78f, 1.0f}, 0.42f);
            canvas.Glow(lampAt, 1.2f, {1.0f, 0.95f, 0.8f, 1.0f}, 0.6f);
        }
    }
    if (p.Night && !s.Pulls) {
        canvas.Glow(f(0.0f, -hl - 0.1f), 1.2f, {0.8f, 0.08f, 0.05f, 1.0f}, 0.3f);
    }
}

void PaintCar(Canvas& canvas, const Frame& f, glm::vec2 size, Color authored, const Palette& p) {
    float hw = size.x * 0.5f;
    float hl = size.y * 0.5f;
    Color body = Shade(authored, p.Dim);
    // Wheels at the car's edges; the body stands a little inside them.
    for (float side : {-1.0f, 1.0f}) {
        for (float z : {hl * 0.62f, -hl * 0.62f}) {
            Box(canvas, f, {side * (hw - 0.12f), z}, {0.24f, 0.62f}, TYRE);
        }
    }
    float bw = hw - 0.06f;
    ChamferedBox(canvas, f, {0.0f, 0.0f}, {bw * 2.0f, size.y}, 0.45f, Shade(body, 0.7f));
    ChamferedBox(canvas, f, {0.0f, 0.0f}, {bw * 2.0f - 0.1f, size.y - 0.1f}, 0.4f, body);
    // Windscreen, roof, rear window.
    canvas.Quad(f(-bw + 0.2f, hl * 0.22f), f(bw - 0.2f, hl * 0.22f), f(bw - 0.3f, hl * 0.5f),
                f(-bw + 0.3f, hl * 0.5f), p.Glass);
    Box(canvas, f, {0.0f, -hl * 0.06f}, {bw * 2.0f - 0.5f, hl * 0.5f}, Mix(body, Color::White(), 0.12f));
    canvas.Quad(f(-bw + 0.3f, -hl * 0.62f), f(bw - 0.3f, -hl * 0.62f), f(bw - 0.22f, -hl * 0.38f),
                f(-bw + 0.22f, -hl * 0.38f), p.Glass);
    // Mirrors by the windscreen, reaching the car's edges.
    for (float side : {-1.0f, 1.0f}) {
        Box(canvas, f, {side * (hw - 0.05f), hl * 0.2f}, {0.1f, 0.16f}, Shade(body, 0.6f));
    }
    Color head = p.Night ? Color{1.0f, 0.96f, 0.82f, 1.0f} : Color{0.95f, 0.93f, 0.8f, 1.0f};
    Color tail = p.Night ? Color{0.95f, 0.15f, 0.12f, 1.0f} : Color{0.5f, 0.06f, 0.06f, 1.0f};
    for (float side : {-1.0f, 1.0f}) {
        Box(canvas, f, {side * (bw - 0.3f), hl - 0.06f}, {0.38f, 0.1f}, head);
        Box(canvas, f, {side * (bw - 0.3f), -hl + 0.06f}, {0.38f, 0.1f}, tail);
    }
}

/// At night a parked car's parking lamps light the tarmac a little around it.
void PaintCarLight(Canvas& canvas, const Frame& f, glm::vec2 size) {
    float hw = size.x * 0.5f;
    float hl = size.y * 0.5f;
    for (float side : {-1.0f, 1.0f}) {
        canvas.Glow(f(side * (hw - 0.35f), hl + 0.3f), 1.4f, {1.0f, 0.92f, 0.7f, 1.0f}, 0.32f);
        canvas.Glow(f(side * (hw - 0.35f), -hl - 0.25f), 1.1f, {1.0f, 0.1f, 0.06f, 1.0f}, 0.3f);
    }
}

void PaintCone(Canvas& canvas, const Frame& f, glm::vec2 size, Color authored, const Palette& p) {
    Color orange = Shade(authored, p.Dim);
    glm::vec2 r = size * 0.5f;
    // The base is the cone's footprint (its collider); the cone rises from it in rings.
    Ellipse(canvas, f, {0.0f, 0.0f}, r, Shade(orange, 0.6f));
    Ellipse(canvas, f, {0.0f, 0.0f}, r * 0.85f, orange);
    Ellipse(canvas, f, {0.0f, 0.0f}, r * 0.58f, Shade({0.96f, 0.96f, 0.94f, 1.0f}, p.Dim));
    Ellipse(canvas, f, {0.0f, 0.0f}, r * 0.4f, Mix(orange, Color::White(), 0.15f));
    Ellipse(canvas, f, {0.0f, 0.0f}, r * 0.14f, Shade(orange, 0.7f), 12);
}

void PaintBarrier(Canvas& canvas, const Frame& f, glm::vec2 size, Color authored, const Palette& p) {
    Color concrete = Shade(authored, p.Dim);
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

/// At night lamps stand on the longer barriers, every 16 metres, lighting the lot around them.
void PaintBarrierLamps(Canvas& canvas, const Frame& f, glm::vec2 size, bool light) {
    bool alongZ = size.y >= size.x;
    float length = alongZ ? size.y : size.x;
    int lamps = static_cast<int>(length / 16.0f);
    for (int i = 0; i < lamps; ++i) {
        float at = -length * 0.5f + length * (static_cast<float>(i) + 0.5f) / static_cast<float>(lamps);
        glm::vec2 centre = alongZ ? glm::vec2(0.0f, at) : glm::vec2(at, 0.0f);
        if (light) {
            canvas.Glow(f(centre), 7.0f, {1.0f, 0.86f, 0.55f, 1.0f}, 0.3f, 20);
        } else {
            float r = std::min(size.x, size.y) * 0.45f;
            Ellipse(canvas, f, centre, {r, r}, {1.0f, 0.95f, 0.78f, 1.0f}, 12);
        }
    }
}

void PaintPillar(Canvas& canvas, const Frame& f, glm::vec2 size, Color authored, const Palette& p) {
    Color concrete = Shade(authored, p.Dim);
    Box(canvas, f, {0.0f, 0.0f}, size, Shade(concrete, 0.62f));
    Box(canvas, f, {0.0f, 0.0f}, size - glm::vec2(std::min(size.x, size.y) * 0.16f),
        Mix(concrete, Color::White(), 0.18f));
    // Hazard stripes across its corners, so it stands out to a driver.
    float band = std::min(size.x, size.y) * 0.12f;
    glm::vec2 h = size * 0.5f;
    Color yellow = Shade({0.95f, 0.78f, 0.15f, 1.0f}, p.Dim);
    for (float sx : {-1.0f, 1.0f}) {
        for (float sz : {-1.0f, 1.0f}) {
            canvas.Triangle(f(sx * h.x, sz * h.y), f(sx * (h.x - band * 2.5f), sz * h.y),
                            f(sx * h.x, sz * (h.y - band * 2.5f)), yellow);
        }
    }
}

void PaintBoom(Canvas& canvas, const Frame& f, const Outline& o, Color authored, const Palette& p) {
    Color red = Shade(authored, p.Dim);
    Box(canvas, f, o.Centre, o.Size, red);
    // White bands along the boom, foreshortened with it.
    float start = o.Centre.x - o.Size.x * 0.5f;
    int bands = std::max(1, static_cast<int>(o.Size.x));
    float band = o.Size.x / static_cast<float>(bands);
    for (int i = 1; i < bands; i += 2) {
        Box(canvas, f, {start + band * (static_cast<float>(i) + 0.5f), 0.0f}, {band, o.Size.y * 0.9f},
            Shade({0.96f, 0.96f, 0.96f, 1.0f}, p.Dim));
    }
    Ellipse(canvas, f, {start + o.Size.y * 0.5f, 0.0f}, glm::vec2(o.Size.y * 0.5f), Shade(red, 0.6f), 12);
}

void PaintItem(Canvas& canvas, const Engine::ShapeRenderer& r, Look look, double seconds) {
    const Palette& p = PaletteOf(look);
    Frame f = FrameOf(r.GetTransform());
    Outline o = OutlineOf(r);
    Color color = r.FillColor();
    switch (r.Visual()) {
    case ShapeVisual::Plain:
        color = Shade(color, p.Dim);
        break;
    case ShapeVisual::Ground:
        PaintGround(canvas, f, o.Size, color, p);
        return;
    case ShapeVisual::Bay:
        PaintBay(canvas, r, f, p);
        return;
    case ShapeVisual::Wall:
        PaintBarrier(canvas, f, o.Size, color, p);
        if (p.Night) {
            PaintBarrierLamps(canvas, f, o.Size, false);
        }
        return;
    case ShapeVisual::Car:
        PaintCar(canvas, f, o.Size, color, p);
        return;
    case ShapeVisual::Cone:
        PaintCone(canvas, f, o.Size, color, p);
        return;
    case ShapeVisual::GateBar:
        PaintBoom(canvas, f, o, color, p);
        return;
    case ShapeVisual::Bus:
        PaintBus(canvas, f, o.Size, color, StateOf(r), seconds, p);
        return;
    case ShapeVisual::Pillar:
        PaintPillar(canvas, f, o.Size, color, p);
        return;
    case ShapeVisual::Guide:
        // Guidance floats over the lot: a pale rim makes it stand out from the tarmac.
        PaintArrow(canvas, f, o.Size + glm::vec2(0.3f), WithAlpha(Color::White(), color.a * 0.5f));
        break;
    }
    PaintPlain(canvas, r, f, o, color);
}

/// The light a still shape throws at night: lamps on barriers, parked cars' lamps, the glow of
/// a bay's paint.
void PaintStillLight(Canvas& canvas, const Engine::ShapeRenderer& r) {
    Frame f = FrameOf(r.GetTransform());
    switch (r.Visual()) {
    case ShapeVisual::Wall:
        PaintBarrierLamps(canvas, f, r.Size(), true);
        break;
    case ShapeVisual::Car:
        PaintCarLight(canvas, f, r.Size());
        break;
    case ShapeVisual::Bay: {
        glm::vec2 h = r.Size() * 0.5f;
        Color c = r.FillColor();
        for (float z = -h.y + 1.5f; z < h.y; z += 3.0f) {
            canvas.Glow(f(0.0f, z), h.x * 1.6f, c, 0.09f, 16);
        }
        break;
    }
    default:
        break;
    }
}

void PaintLight(Canvas& canvas, const Engine::Light& light, const Palette& p) {
    glm::vec3 at = light.GetTransform().Position();
    Color c = light.GetColor();
    float range = p.Night ? light.Range() * 1.6f : light.Range();
    canvas.Glow({at.x, at.z}, range, c, light.Intensity());
    canvas.Ellipse({at.x, at.z}, {0.2f, 0.0f}, {0.0f, 0.2f}, Mix(c, Color::White(), 0.5f), 12);
}

/// Whether the world point lies within `margin` of a lot.
bool NearLot(const std::vector<const Engine::ShapeRenderer*>& grounds, glm::vec2 at, float margin) {
    for (const Engine::ShapeRenderer* g : grounds) {
        Frame f = FrameOf(g->GetTransform());
        glm::vec2 local = f.Local(at);
        glm::vec2 h = g->Size() * 0.5f;
        float mx = margin / std::max(glm::length(f.Right), 1e-3f);
        float mz = margin / std::max(glm::length(f.Forward), 1e-3f);
        if (std::abs(local.x) < h.x + mx && std::abs(local.y) < h.y + mz) {
            return true;
        }
    }
    return false;
}

/// Grass (or the depot's yard) under everything, reaching past the corners of the view however
/// it is turned, with tufts, shrubs and trees on a fixed world grid around the lots.
void PaintSurround(Canvas& canvas, const std::vector<const Engine::ShapeRenderer*>& grounds,
                   const Engine::ViewPose& pose, glm::ivec2 pictureSize, const Palette& p, Look look) {
    float aspect =
        pictureSize.y > 0 ? static_cast<float>(pictureSize.x) / static_cast<float>(pictureSize.y) : 1.0f;
    float reach = pose.ShownHeight() * std::max(aspect, 1.0f) + 10.0f;
    glm::vec2 c = pose.Focus;
    canvas.Quad(c + glm::vec2(-reach, -reach), c + glm::vec2(reach, -reach), c + glm::vec2(reach, reach),
                c + glm::vec2(-reach, reach), p.Surround);
    // The decorated band: around the lots, as far as a view of the level reaches.
    glm::vec2 lo{1e9f};
    glm::vec2 hi{-1e9f};
    for (const Engine::ShapeRenderer* g : grounds) {
        Frame f = FrameOf(g->GetTransform());
        glm::vec2 h = g->Size() * 0.5f;
        for (glm::vec2 corner : {f(-h.x, -h.y), f(h.x, -h.y), f(h.x, h.y), f(-h.x, h.y)}) {
            lo = glm::min(lo, corner);
            hi = glm::max(hi, corner);
        }
    }
    if (grounds.empty()) {
        return;
    }
    constexpr float BAND = 18.0f;
    lo -= glm::vec2(BAND);
    hi += glm::vec2(BAND);
    constexpr float TUFT = 5.0f;
    for (float z = std::floor(lo.y / TUFT) * TUFT; z < hi.y; z += TUFT) {
        for (float x = std::floor(lo.x / TUFT) * TUFT; x < hi.x; x += TUFT) {
            std::uint32_t h = Hash(static_cast<int>(x / TUFT), static_cast<int>(z / TUFT), 3u);
            if (h % 3u != 0u) {
                continue;
            }
            glm::vec2 at{x + Unit(h >> 4) * TUFT, z + Unit(h >> 12) * TUFT};
            if (NearLot(grounds, at, 1.0f)) {
                continue;
            }
            canvas.Ellipse(at, {1.1f + Unit(h >> 20) * 0.8f, 0.0f}, {0.0f, 0.7f}, p.SurroundDark, 8);
        }
    }
    // Trees and shrubs: a crown that casts a soft shadow, a lighter top lit from the north-west.
    constexpr float TREE = 7.0f;
    float shadowAlpha = SHADOW.a * p.ShadowAlpha;
    for (float z = std::floor(lo.y / TREE) * TREE; z < hi.y; z += TREE) {
        for (float x = std::floor(lo.x / TREE) * TREE; x < hi.x; x += TREE) {
            std::uint32_t h = Hash(static_cast<int>(x / TREE), static_cast<int>(z / TREE), 4u);
            // The depot's yard has fewer trees than the city's grass.
            if (h % (look == Look::Depot ? 5u : 3u) != 0u) {
                continue;
            }
            bool shrub = (h >> 7) % 3u == 0u;
            float r = shrub ? 0.9f + Unit(h >> 9) * 0.5f : 1.9f + Unit(h >> 9) * 1.1f;
            glm::vec2 at{x + Unit(h >> 3) * TREE, z + Unit(h >> 14) * TREE};
            if (NearLot(grounds, at, TREE_CLEARANCE + r)) {
                continue;
            }
            for (float spread : {0.4f, 0.0f}) {
                canvas.Ellipse(at + SHADOW_OFFSET * (shrub ? 1.0f : 2.0f), {r + spread, 0.0f}, {0.0f, r + spread},
                               WithAlpha(SHADOW, shadowAlpha * 1.1f), 12);
            }
            canvas.Ellipse(at, {r, 0.0f}, {0.0f, r}, p.TreeDark, 18);
            // Lobes round the crown, then the lit top.
            int lobes = shrub ? 3 : 5;
            for (int i = 0; i < lobes; ++i) {
                float a = glm::radians(360.0f / static_cast<float>(lobes) * static_cast<float>(i)) + Unit(h >> 21) * 6.0f;
                glm::vec2 lobe = at + glm::vec2(std::cos(a), std::sin(a)) * r * 0.55f;
                canvas.Ellipse(lobe, {r * 0.48f, 0.0f}, {0.0f, r * 0.48f}, Mix(p.TreeDark, p.TreeLight, 0.45f), 11);
            }
            canvas.Ellipse(at + glm::vec2(-r * 0.22f, r * 0.22f), {r * 0.5f, 0.0f}, {0.0f, r * 0.5f}, p.TreeLight,
                           14);
        }
    }
}

} // namespace

Engine::ViewPose WorldPainter::PoseOf(const Engine::Camera& camera) {
    Engine::ViewPose pose;
    const Engine::GameObject& object = camera.GetGameObject();
    // The rig's view, unless another of the level's cameras holds the view now (then the
    // transform is where that one put it); a rig stopped at the end of a level keeps its view.
    if (const auto* rig = object.GetComponent<Engine::VehicleCameraRig>();
        rig && rig->ViewHeight() > 0.0f && !FixedCameraView::IsPlacing(camera.GetTransform())) {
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

void WorldPainter::PaintShape(const Engine::ShapeRenderer& renderer, WorldLook::Kind look, double seconds,
                              Engine::DrawList& canvas) {
    PaintItem(canvas, renderer, look, seconds);
}

void WorldPainter::PaintBusShape(const Engine::ShapeRenderer& renderer, const BusFigure& figure, WorldLook::Kind look,
                                 double seconds, Engine::DrawList& canvas) {
    BusState s;
    s.FrontAxle = figure.FrontAxle;
    s.RearAxle = figure.RearAxle;
    s.Trailer = figure.Trailer;
    s.TrailerAxle = figure.TrailerAxle;
    s.Pulls = figure.Pulls;
    PaintBus(canvas, FrameOf(renderer.GetTransform()), OutlineOf(renderer).Size, renderer.FillColor(), s, seconds,
             PaletteOf(look));
}

void WorldPainter::Collect(Engine::World& world) {
    _items.clear();
    _lights.clear();
    _grounds.clear();
    _look = Look::Day;
    _seconds = world.GetTime().ScaledTime;
    for (const auto& root : world.ActiveScene().Roots()) {
        if (const auto* look = root->GetComponent<WorldLook>()) {
            _look = look->Look();
            break;
        }
    }
    // The world keeps its enabled renderers and lights in hierarchy order (the persistent scene's
    // first), so nothing here walks the hierarchy.
    for (Engine::Component* component : world.Enabled(Engine::Renderer::Kind())) {
        if (auto* shape = Engine::GameObject::As<Engine::ShapeRenderer>(*component)) {
            _items.push_back(
                {shape, nullptr, shape->Layer(), shape->Order(), static_cast<int>(_items.size()), Moves(*shape)});
            if (shape->Visual() == ShapeVisual::Ground) {
                _grounds.push_back(shape);
            }
        } else if (auto* painter = dynamic_cast<const Engine::CanvasRenderer*>(component)) {
            _items.push_back(
                {nullptr, painter, painter->Layer(), painter->Order(), static_cast<int>(_items.size()), true});
        }
    }
    for (Engine::Component* component : world.Enabled(Engine::Light::StaticTypeId())) {
        _lights.push_back(static_cast<const Engine::Light*>(component));
    }
    // Sorted in place (a stable sort would take memory each frame): hierarchy order breaks ties.
    std::sort(_items.begin(), _items.end(), [](const Item& a, const Item& b) {
        if (a.Layer != b.Layer) {
            return a.Layer < b.Layer;
        }
        return a.Order != b.Order ? a.Order < b.Order : a.Index < b.Index;
    });
}

void WorldPainter::StillPart(const Engine::ViewPose& pose, glm::ivec2 pictureSize, Canvas& canvas) {
    const Palette& p = PaletteOf(_look);
    PaintSurround(canvas, _grounds, pose, pictureSize, p, _look);
    // Ground and markings first, then the shadows of everything standing on them, then the rest.
    auto standing = std::find_if(_items.begin(), _items.end(), [](const Item& i) { return i.Layer >= 2; });
    for (auto it = _items.begin(); it != standing; ++it) {
        if (!it->Moving) {
            PaintItem(canvas, *it->Renderer, _look, _seconds);
        }
    }
    for (auto it = standing; it != _items.end(); ++it) {
        if (!it->Moving && CastsShadow(*it->Renderer)) {
            PaintShadow(canvas, *it->Renderer, p.ShadowAlpha);
        }
    }
    for (auto it = standing; it != _items.end(); ++it) {
        if (!it->Moving) {
            PaintItem(canvas, *it->Renderer, _look, _seconds);
        }
    }
    if (p.Night) {
        for (const Item& item : _items) {
            if (!item.Moving) {
                PaintStillLight(canvas, *item.Renderer);
            }
        }
    }
}

void WorldPainter::MovingPart(Canvas& canvas) {
    const Palette& p = PaletteOf(_look);
    // The bays' ready state lies on the ground, under everything that moves.
    for (const Item& item : _items) {
        if (item.Renderer && item.Renderer->Visual() == ShapeVisual::Bay) {
            PaintBayReady(canvas, *item.Renderer, FrameOf(item.Renderer->GetTransform()));
        }
    }
    for (const Item& item : _items) {
        if (item.Moving && item.Renderer && CastsShadow(*item.Renderer)) {
            PaintShadow(canvas, *item.Renderer, p.ShadowAlpha);
        }
    }
    for (const Item& item : _items) {
        if (!item.Moving) {
            continue;
        }
        if (item.Painter) {
            item.Painter->Paint(canvas);
            continue;
        }
        PaintItem(canvas, *item.Renderer, _look, _seconds);
        if (item.Renderer->Visual() == ShapeVisual::Bus) {
            PaintBusLight(canvas, FrameOf(item.Renderer->GetTransform()), item.Renderer->Size(),
                          StateOf(*item.Renderer), _seconds, p);
        }
    }
    for (const Engine::Light* light : _lights) {
        PaintLight(canvas, *light, p);
    }
}

void WorldPainter::Paint(Engine::World& world, const Engine::ViewPose& pose, glm::ivec2 pictureSize,
                         Canvas& canvas) {
    canvas.Clear();
    Collect(world);
    StillPart(pose, pictureSize, canvas);
    MovingPart(canvas);
}

void WorldPainter::PaintStill(Engine::World& world, const Engine::ViewPose& pose, glm::ivec2 pictureSize,
                              Canvas& canvas) {
    Collect(world);
    StillPart(pose, pictureSize, canvas);
}

void WorldPainter::PaintMoving(Engine::World& world, const Engine::ViewPose& /*pose*/, glm::ivec2 /*pictureSize*/,
                               Canvas& canvas) {
    Collect(world);
    MovingPart(canvas);
}

} // namespace Gameplay
