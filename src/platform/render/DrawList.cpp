/*
 * Turns 2D shapes into triangles held in two vertex streams. Ordinary shapes go to _vertices,
 * which _batches cuts into runs of one texture and clip: Begin picks or opens the run, and
 * PushVertex appends to it. Glows and light fans go to _light, which has no batches. Rounded
 * shapes first become outline points, and a positive _feather adds a strip whose alpha falls to
 * zero around the solid part. The scratch vectors, such as _outline, _a and _offsets, are shared
 * between methods, so a caller must not keep points in one that its callee refills.
 */
#include "platform/render/DrawList.hpp"

#include "platform/engine/MathHelpers.hpp"

#include <glm/geometric.hpp>

#include <algorithm>
#include <atomic>
#include <cmath>

namespace Engine {
namespace {

glm::vec2 Perpendicular(glm::vec2 v) {
    // A quarter turn that keeps the length: (1, 0) becomes (0, 1).
    return {-v.y, v.x};
}

// Counting starts at 1, so no source gets id 0; the counter is atomic so that sources made on
// different threads get different ids.
std::atomic<uint64_t> g_nextSourceId{1};

/// Points per rounded corner: enough that a corner of `radius` pixels looks round.
int CornerSegments(float radius) {
    // A radius of 8 gives 3 segments; a radius of 3 would give 1 and is raised to 2, and 60 would
    // give 20 and is held at 16.
    return std::clamp(static_cast<int>(std::ceil(radius / 3.0f)), 2, 16);
}

/// The angle of `d` measured clockwise from straight up (screen y down), 0 .. 2π.
float ClockAngle(glm::vec2 d) {
    // The swapped arguments put zero at straight up: (0, -1) gives 0 and (1, 0) gives π/2. Left,
    // (-1, 0), comes out as -π/2 and is moved to 3π/2.
    float a = std::atan2(d.x, -d.y);
    return a < 0.0f ? a + 2.0f * PI_F : a;
}

/// Where the ray from `centre` at clock angle `angle` leaves the convex outline.
glm::vec2 RayExit(std::span<const glm::vec2> outline, glm::vec2 centre, float angle) {
    glm::vec2 dir{std::sin(angle), -std::cos(angle)};
    // Stays 0 when no edge is hit, and the result is then the centre itself.
    float best = 0.0f;
    for (std::size_t i = 0; i < outline.size(); ++i) {
        glm::vec2 a = outline[i] - centre;
        glm::vec2 b = outline[(i + 1) % outline.size()] - centre;
        glm::vec2 e = b - a;
        float denom = dir.x * e.y - dir.y * e.x;
        // An edge parallel to the ray has no single crossing, and the divisions below would blow
        // up.
        if (std::abs(denom) < 1e-9f) {
            continue;
        }
        // Solves dir * t = a + e * u: t is the distance along the ray and u the position along the
        // edge, from 0 to 1.
        float t = (a.x * e.y - a.y * e.x) / denom;
        float u = (a.x * dir.y - a.y * dir.x) / denom;
        // The small slack on u keeps a ray through a corner from slipping between the two edges
        // that meet there.
        if (t > best && u >= -1e-4f && u <= 1.0f + 1e-4f) {
            best = t;
        }
    }
    return centre + dir * best;
}

/// Each point's outward offset for a closed convex loop (either winding): the mitre of the
/// edges on either side, of length 1 / cos(half the turn), at most 4; repeated points take
/// the edges of their distinct neighbours.
void LoopNormals(std::span<const glm::vec2> loop, std::vector<glm::vec2>& out) {
    constexpr float SAME = 1e-4f;
    std::size_t n = loop.size();
    out.assign(n, glm::vec2(0.0f));
    if (n < 3) {
        return;
    }
    // The shoelace sum, twice the signed area. Its sign tells the winding, and edgeNormal uses it
    // to point outwards either way round.
    float area = 0.0f;
    for (std::size_t i = 0; i < n; ++i) {
        const glm::vec2& a = loop[i];
        const glm::vec2& b = loop[(i + 1) % n];
        area += a.x * b.y - a.y * b.x;
    }
    float side = area >= 0.0f ? 1.0f : -1.0f;
    auto edgeNormal = [side](glm::vec2 a, glm::vec2 b) {
        glm::vec2 d = glm::normalize(b - a);
        return side * glm::vec2(d.y, -d.x);
    };
    for (std::size_t i = 0; i < n; ++i) {
        std::size_t before = n;
        std::size_t after = n;
        // Looks back past points that coincide with this one, as CornerArcs makes for a radius of
        // 0; normalizing a zero-length edge would give NaN. The next loop does the same forwards.
        for (std::size_t k = 1; k < n && before == n; ++k) {
            if (glm::distance(loop[(i + n - k) % n], loop[i]) > SAME) {
                before = (i + n - k) % n;
            }
        }
        for (std::size_t k = 1; k < n && after == n; ++k) {
            if (glm::distance(loop[(i + k) % n], loop[i]) > SAME) {
                after = (i + k) % n;
            }
        }
        // No distinct neighbour means the whole loop is a single point, which keeps a zero offset.
        if (before == n || after == n) {
            continue;
        }
        glm::vec2 n0 = edgeNormal(loop[before], loop[i]);
        glm::vec2 n1 = edgeNormal(loop[i], loop[after]);
        glm::vec2 m = n0 + n1;
        float length = glm::length(m);
        // The two normals cancel out where the loop folds back on itself, so there is no middle
        // direction and the first edge's normal is taken.
        if (length < 1e-4f) {
            out[i] = n0;
            continue;
        }
        m /= length;
        // The dot product is the cosine of half the turn. At a square corner it is about 0.707, so
        // the offset is about 1.414 long and both edges move out by exactly 1. The floor of 0.25
        // is what holds a sharp corner to length 4.
        out[i] = m / std::max(glm::dot(m, n0), 0.25f);
    }
}

/// Appends the four corner arcs of `rect` rounded by `r` (which may be 0: each corner is then
/// its point `n` + 1 times), clockwise from the top left, `n` segments each.
void CornerArcs(const DrawRect& rect, float r, int n, std::vector<glm::vec2>& out) {
    // Corner centres clockwise from the top left, and the angle (screen coordinates, y down)
    // each corner's arc starts at.
    const glm::vec2 centres[4] = {{rect.X + r, rect.Y + r},
                                  {rect.X + rect.Width - r, rect.Y + r},
                                  {rect.X + rect.Width - r, rect.Y + rect.Height - r},
                                  {rect.X + r, rect.Y + rect.Height - r}};
    for (int c = 0; c < 4; ++c) {
        // Corner 0 runs from π, its leftmost point, to 3π/2, its top, since y points down; each
        // later corner starts where the one before ended.
        float start = PI_F + static_cast<float>(c) * PI_F * 0.5f;
        // Both ends are included, so a corner has n + 1 points. RoundedOutline relies on this to
        // get n back from the number of points. n must be at least 1, as it is the divisor.
        for (int i = 0; i <= n; ++i) {
            float a = start + PI_F * 0.5f * static_cast<float>(i) / static_cast<float>(n);
            out.push_back(centres[c] + r * glm::vec2(std::cos(a), std::sin(a)));
        }
    }
}

} // namespace

DrawRect DrawRect::Intersect(const DrawRect& other) const {
    float x0 = std::max(X, other.X);
    float y0 = std::max(Y, other.Y);
    float x1 = std::min(X + Width, other.X + other.Width);
    float y1 = std::min(Y + Height, other.Y + other.Height);
    // Rectangles that don't overlap give size 0, not a negative one: spans 0 to 10 and 20 to 30
    // give x0 = 20, x1 = 10 and width 0.
    return {x0, y0, std::max(x1 - x0, 0.0f), std::max(y1 - y0, 0.0f)};
}

DrawTextureSource::DrawTextureSource()
    : _id(g_nextSourceId++) {}

std::uint8_t ColorChannel(float value) {
    // Written as a negated test so that NaN also gives 0; above that, 0.5 becomes 127.5 and rounds
    // to 128.
    if (!(value > 0.0f)) {
        return 0;
    }
    return static_cast<std::uint8_t>(std::lround(std::min(value, 1.0f) * 255.0f));
}

void DrawList::Clear() {
    // Clearing a vector keeps its capacity, so a list refilled each frame soon stops allocating.
    _vertices.clear();
    _batches.clear();
    _light.clear();
    _clipped = false;
}

void DrawList::CopyFrom(const DrawList& other, std::size_t firstVertex) {
    // A start past the end is pulled back to it, which copies no vertices and no batches. Shapes
    // add three vertices per triangle, so a start at a multiple of 3 keeps the triangles whole.
    firstVertex = std::min(firstVertex, other._vertices.size());
    _vertices.assign(other._vertices.begin() + static_cast<std::ptrdiff_t>(firstVertex),
                     other._vertices.end());
    _batches.clear();
    const auto skipped = static_cast<std::uint32_t>(firstVertex);
    for (const DrawBatch& batch : other._batches) {
        if (batch.First + batch.Count <= skipped) {
            continue;
        }
        DrawBatch cut = batch;
        // Cuts the batch that straddles the start and moves the rest down. With batches 0 to 6 and
        // 6 to 12 and a start of 9, the first is dropped and the second becomes First 0, Count 3.
        std::uint32_t from = std::max(batch.First, skipped);
        cut.Count = batch.First + batch.Count - from;
        cut.First = from - skipped;
        _batches.push_back(cut);
    }
    _light.assign(other._light.begin(), other._light.end());
}

void DrawList::SetClip(const DrawRect& clip) {
    // Takes effect at the next Begin, which compares it with the last batch; vertices already
    // pushed keep the clip they were drawn with.
    _clipped = true;
    _clip = clip;
}

void DrawList::SetNoClip() {
    _clipped = false;
}

void DrawList::Begin(DrawTexture texture) {
    if (!_batches.empty()) {
        DrawBatch& last = _batches.back();
        // The rectangles are compared only while clipping is on, so a leftover _clip does not
        // split unclipped batches.
        if (last.Texture == texture && last.Clipped == _clipped && (!_clipped || last.Clip == _clip)) {
            return;
        }
        // An empty batch is relabelled and not followed by another. Its First still holds, because
        // no vertex has been added since it was opened.
        if (last.Count == 0) {
            last.Texture = texture;
            last.Clipped = _clipped;
            last.Clip = _clip;
            return;
        }
    }
    DrawBatch batch;
    batch.Texture = texture;
    batch.Clipped = _clipped;
    batch.Clip = _clip;
    batch.First = static_cast<std::uint32_t>(_vertices.size());
    _batches.push_back(batch);
}

void DrawList::PushVertex(glm::vec2 position, glm::vec2 uv, std::uint8_t r, std::uint8_t g, std::uint8_t b,
                          std::uint8_t a) {
    _vertices.push_back({position, uv, r, g, b, a});
    // Begin must have run first, as back() needs a batch to exist. Raising the count with each
    // vertex keeps the batches covering _vertices without gaps.
    ++_batches.back().Count;
}

void DrawList::PushVertex(glm::vec2 position, glm::vec2 uv, Color color) {
    PushVertex(position, uv, ColorChannel(color.r), ColorChannel(color.g), ColorChannel(color.b),
               ColorChannel(color.a));
}

void DrawList::Push(glm::vec2 a, glm::vec2 b, glm::vec2 c, Color color) {
    // The default texture value marks plain colour, so solid shapes in a row share one batch until
    // the clip or texture changes.
    Begin({});
    std::uint8_t r = ColorChannel(color.r), g = ColorChannel(color.g), bl = ColorChannel(color.b),
                 al = ColorChannel(color.a);
    PushVertex(a, {}, r, g, bl, al);
    PushVertex(b, {}, r, g, bl, al);
    PushVertex(c, {}, r, g, bl, al);
}

void DrawList::Triangle(glm::vec2 a, glm::vec2 b, glm::vec2 c, Color color) {
    Push(a, b, c, color);
}

void DrawList::Quad(glm::vec2 a, glm::vec2 b, glm::vec2 c, glm::vec2 d, Color color) {
    // Split along the diagonal from a to c, so the corners must be given in order around the
    // shape.
    Push(a, b, c, color);
    Push(a, c, d, color);
}

void DrawList::Polygon(std::span<const glm::vec2> corners, Color color) {
    // A fan from the first corner: n corners make n - 2 triangles, and fewer than 3 make none. The
    // fan fills convex shapes correctly; a hollow in the outline could be covered.
    for (std::size_t i = 2; i < corners.size(); ++i) {
        Push(corners[0], corners[i - 1], corners[i], color);
    }
}

void DrawList::Ellipse(glm::vec2 centre, glm::vec2 axisA, glm::vec2 axisB, Color color, int segments) {
    if (segments < 3) {
        return;
    }
    glm::vec2 previous = centre + axisA;
    for (int i = 1; i <= segments; ++i) {
        float angle = 2.0f * PI_F * static_cast<float>(i) / static_cast<float>(segments);
        // The axes are half-axes and may point anywhere, which allows a tilted ellipse. With 4
        // segments the points are the centre plus axisA, plus axisB, minus axisA and minus axisB.
        glm::vec2 next = centre + axisA * std::cos(angle) + axisB * std::sin(angle);
        Push(centre, previous, next, color);
        previous = next;
    }
}

void DrawList::Polyline(std::span<const glm::vec2> points, float width, Color color, bool closed) {
    std::size_t n = points.size();
    if (n < 2 || !(width > 0.0f)) {
        return;
    }
    float half = width * 0.5f;
    auto direction = [&](std::size_t from, std::size_t to) {
        glm::vec2 d = points[to] - points[from];
        float length = glm::length(d);
        // Two equal points have no direction, so a fixed one stands in and avoids dividing by
        // zero.
        return length > 0.0f ? d / length : glm::vec2(0.0f, 1.0f);
    };
    // The offset of each point's two edges: mitred where two segments meet, square at open ends.
    _offsets.assign(n, glm::vec2(0.0f));
    _extend.assign(n, glm::vec2(0.0f));
    for (std::size_t i = 0; i < n; ++i) {
        bool hasBefore = closed || i > 0;
        bool hasAfter = closed || i + 1 < n;
        // Adding n before subtracting 1 keeps the unsigned index from wrapping below zero at point
        // 0.
        glm::vec2 before = hasBefore ? direction((i + n - 1) % n, i) : glm::vec2(0.0f);
        glm::vec2 after = hasAfter ? direction(i, (i + 1) % n) : glm::vec2(0.0f);
        if (hasBefore && hasAfter) {
            glm::vec2 normal = Perpendicular(before) + Perpendicular(after);
            float length = glm::length(normal);
            // When the line doubles straight back the two perpendiculars cancel, and the first one
            // is used instead.
            normal = length > 1e-6f ? normal / length : Perpendicular(before);
            // The mitre grows as the turn sharpens. A right-angle turn at width 2 has half 1 and
            // cosine 0.707, so the offset is about 1.414; the floor stops it at four half-widths.
            float cosine = std::max(glm::dot(normal, Perpendicular(after)), 0.25f);
            _offsets[i] = normal * (half / cosine);
        } else {
            glm::vec2 along = hasAfter ? after : before;
            _offsets[i] = Perpendicular(along) * half;
            // Open ends move out by half the width, backwards at the first point and forwards at
            // the last, which makes square caps.
            _extend[i] = along * (hasAfter ? -half : half);
        }
    }
    std::size_t segments = closed ? n : n - 1;
    for (std::size_t s = 0; s < segments; ++s) {
        std::size_t i = s;
        std::size_t j = (s + 1) % n;
        glm::vec2 a = points[i] + _extend[i];
        glm::vec2 b = points[j] + _extend[j];
        // Neighbouring quads use the same offset at the point they share, so their edges meet
        // without a notch.
        Quad(a + _offsets[i], b + _offsets[j], b - _offsets[j], a - _offsets[i], color);
    }
}

void DrawList::Glow(glm::vec2 centre, float radius, Color color, float intensity, int segments) {
    if (!(radius > 0.0f) || segments < 3 || !(intensity > 0.0f)) {
        return;
    }
    float k = std::min(intensity, 1.0f);
    auto corner = [](glm::vec2 p, Color c) {
        return DrawVertex{p, {}, ColorChannel(c.r), ColorChannel(c.g), ColorChannel(c.b), ColorChannel(c.a)};
    };
    // The fade is in the colour, from the scaled colour at the centre to black at the rim. Alpha
    // is 1 throughout, and the alpha of `color` is not used.
    Color inner{color.r * k, color.g * k, color.b * k, 1.0f};
    Color rim{0.0f, 0.0f, 0.0f, 1.0f};
    glm::vec2 previous = centre + glm::vec2(radius, 0.0f);
    for (int i = 1; i <= segments; ++i) {
        float angle = 2.0f * PI_F * static_cast<float>(i) / static_cast<float>(segments);
        glm::vec2 next = centre + radius * glm::vec2(std::cos(angle), std::sin(angle));
        // Goes straight to _light without Begin, so the current clip and texture are not recorded
        // for it.
        _light.push_back(corner(centre, inner));
        _light.push_back(corner(previous, rim));
        _light.push_back(corner(next, rim));
        previous = next;
    }
}

void DrawList::LightFan(glm::vec2 apex, glm::vec2 direction, float length, float halfAngle, Color color,
                        float intensity, int segments) {
    if (!(length > 0.0f) || !(halfAngle > 0.0f) || segments < 1 || !(intensity > 0.0f)) {
        return;
    }
    float k = std::min(intensity, 1.0f);
    auto corner = [](glm::vec2 p, Color c) {
        return DrawVertex{p, {}, ColorChannel(c.r), ColorChannel(c.g), ColorChannel(c.b), ColorChannel(c.a)};
    };
    Color inner{color.r * k, color.g * k, color.b * k, 1.0f};
    Color rim{0.0f, 0.0f, 0.0f, 1.0f};
    // Only the angle of `direction` counts, so it need not have length 1.
    float base = std::atan2(direction.y, direction.x);
    auto edge = [&](int i) {
        // Spreads the edges evenly across the fan: a half angle of 0.5 with 4 segments gives base
        // - 0.5, - 0.25, + 0, + 0.25 and + 0.5.
        float a = base - halfAngle + 2.0f * halfAngle * static_cast<float>(i) / static_cast<float>(segments);
        return apex + length * glm::vec2(std::cos(a), std::sin(a));
    };
    glm::vec2 previous = edge(0);
    for (int i = 1; i <= segments; ++i) {
        glm::vec2 next = edge(i);
        _light.push_back(corner(apex, inner));
        _light.push_back(corner(previous, rim));
        _light.push_back(corner(next, rim));
        previous = next;
    }
}

void DrawList::RoundedOutlinePoints(const DrawRect& rect, float radius, std::vector<glm::vec2>& out,
                                    int segments) {
    out.clear();
    // Held to half the shorter side so that arcs on opposite corners don't overlap. The sides must
    // not be negative, since the clamp needs its upper bound at or above 0.
    float r = std::clamp(radius, 0.0f, std::min(rect.Width, rect.Height) * 0.5f);
    // A radius this small gives just the four corners, whatever `segments` asks for;
    // RoundedOutline detects that case by the size of 4.
    if (!(r > 0.25f)) {
        out.push_back(rect.Min());
        out.push_back({rect.X + rect.Width, rect.Y});
        out.push_back(rect.Max());
        out.push_back({rect.X, rect.Y + rect.Height});
        return;
    }
    CornerArcs(rect, r, segments > 0 ? segments : CornerSegments(r), out);
}

void DrawList::RoundedRect(const DrawRect& rect, float radius, Color color) {
    if (!(rect.Width > 0.0f) || !(rect.Height > 0.0f) || !(color.a > 0.0f)) {
        return;
    }
    RoundedOutlinePoints(rect, radius, _outline);
    // Passing _outline on works because FeatheredFill writes to _normals, _a and _b but not to
    // _outline.
    FeatheredFill(_outline, color);
}

void DrawList::FeatheredFill(std::span<const glm::vec2> points, Color color) {
    if (!(_feather > 0.0f) || points.size() < 3) {
        Polygon(points, color);
        return;
    }
    LoopNormals(points, _normals);
    float half = _feather * 0.5f;
    std::size_t n = points.size();
    _a.resize(n);
    _b.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        // The feather is centred on the true edge: with a feather of 1 the solid part shrinks by
        // 0.5 and the fade ends 0.5 outside. Fill and strip share the points in _a, so no seam
        // opens between them.
        _a[i] = points[i] - _normals[i] * half;
        _b[i] = points[i] + _normals[i] * half;
    }
    Polygon(_a, color);
    Strip(_a, _b, color, true);
}

void DrawList::Strip(std::span<const glm::vec2> inner, std::span<const glm::vec2> outer, Color color,
                     bool fade, bool closed) {
    std::size_t n = std::min(inner.size(), outer.size());
    if (n < 2) {
        return;
    }
    Begin({});
    std::uint8_t r = ColorChannel(color.r), g = ColorChannel(color.g), b = ColorChannel(color.b),
                 a = ColorChannel(color.a);
    // Only alpha falls to zero at the outer side; the colour stays the same, so the fade does not
    // darken towards black.
    std::uint8_t rim = fade ? 0 : a;
    // A closed band has one more quad, which joins the last pair of points back to the first.
    std::size_t quads = closed ? n : n - 1;
    for (std::size_t i = 0; i < quads; ++i) {
        std::size_t j = (i + 1) % n;
        PushVertex(inner[i], {}, r, g, b, a);
        PushVertex(inner[j], {}, r, g, b, a);
        PushVertex(outer[j], {}, r, g, b, rim);
        PushVertex(inner[i], {}, r, g, b, a);
        PushVertex(outer[j], {}, r, g, b, rim);
        PushVertex(outer[i], {}, r, g, b, rim);
    }
}

void DrawList::RoundedOutline(const DrawRect& rect, float radius, float width, Color color) {
    if (!(rect.Width > 0.0f) || !(rect.Height > 0.0f) || !(width > 0.0f) || !(color.a > 0.0f)) {
        return;
    }
    // A band wider than half the shorter side would turn the inner rectangle inside out, so it
    // stops where the sides meet.
    float w = std::min(width, std::min(rect.Width, rect.Height) * 0.5f);
    RoundedOutlinePoints(rect, radius, _outline);
    DrawRect inner{rect.X + w, rect.Y + w, rect.Width - 2.0f * w, rect.Height - 2.0f * w};
    // Gets the segments per corner back from the outline: 16 points are 4 per corner, so 3
    // segments.
    int segments = std::max(static_cast<int>(_outline.size() / 4) - 1, 1);
    if (_outline.size() == 4) {
        segments = 0;
    }
    // Inner outline with the same number of points per corner, so the band pairs them up.
    float innerRadius =
        std::max(std::clamp(radius, 0.0f, std::min(rect.Width, rect.Height) * 0.5f) - w, 0.0f);
    if (segments > 0) {
        _outer.clear();
        // Called directly because RoundedOutlinePoints would reduce a small inner radius to four
        // points, and the loops would no longer pair up point by point.
        CornerArcs(inner, innerRadius, segments, _outer);
    } else {
        RoundedOutlinePoints(inner, 0.0f, _outer);
    }
    std::size_t n = std::min(_outline.size(), _outer.size());
    if (!(_feather > 0.0f)) {
        for (std::size_t i = 0; i < n; ++i) {
            std::size_t j = (i + 1) % n;
            Quad(_outline[i], _outline[j], _outer[j], _outer[i], color);
        }
        return;
    }
    // The band's two edges fade out over the feather, centred on them; a band thinner than the
    // feather keeps no solid core and is fainter instead. The loops are concentric, so the outer
    // loop's offsets serve the inner one too.
    _outline.resize(n);
    _outer.resize(n);
    LoopNormals(_outline, _normals);
    float half = _feather * 0.5f;
    // The inset stops at the middle of the band, so the two solid edges can meet but not cross.
    float core = std::min(half, w * 0.5f);
    Color c = color;
    if (w < _feather) {
        // A band of 0.5 under a feather of 1 is drawn at half alpha, which makes up for the fade
        // being wider than the band.
        c.a *= w / _feather;
    }
    _a.resize(n);
    _b.resize(n);
    _offsets.resize(n);
    _extend.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        // Four loops from the outside in: _b, _a, _offsets, _extend. The last two are borrowed
        // here as scratch space and hold inner-edge points, not offsets.
        _a[i] = _outline[i] - _normals[i] * core;
        _b[i] = _outline[i] + _normals[i] * half;
        _offsets[i] = _outer[i] + _normals[i] * core;
        _extend[i] = _outer[i] - _normals[i] * half;
    }
    // Outer fade, solid core, inner fade; neighbouring strips share a loop, so they join exactly.
    Strip(_a, _b, c, true);
    Strip(_a, _offsets, c, false);
    Strip(_offsets, _extend, c, true);
}

void DrawList::SoftShadow(const DrawRect& rect, float radius, float blur, Color color) {
    if (!(rect.Width > 0.0f) || !(rect.Height > 0.0f) || !(color.a > 0.0f)) {
        return;
    }
    // The shape itself needs no feathered edge: the fade around it is softer still.
    RoundedOutlinePoints(rect, radius, _outline);
    Polygon(_outline, color);
    if (!(blur > 0.0f)) {
        return;
    }
    // The fade: a band from the shape's edge out to `blur` beyond it, opaque inside, clear
    // outside, pairing each outline point with the same point pushed out along its normal.
    RoundedOutlinePoints(rect, radius, _outline, std::max(CornerSegments(radius + blur), 4));
    std::size_t n = _outline.size();
    _outer.resize(n);
    glm::vec2 centre = rect.Centre();
    float r = std::clamp(radius, 0.0f, std::min(rect.Width, rect.Height) * 0.5f);
    // Uses the same clamped radius as the outline, so the corners of this core are the centres of
    // the arcs. For 100 by 40 with radius 10 it is (40, 10), and the outline point (-50, -10) gets
    // the normal (-1, 0).
    glm::vec2 half{rect.Width * 0.5f - r, rect.Height * 0.5f - r};
    for (std::size_t i = 0; i < n; ++i) {
        glm::vec2 p = _outline[i] - centre;
        // The nearest point of the inner (unrounded) core gives the outward normal.
        glm::vec2 core = glm::clamp(p, -half, half);
        glm::vec2 d = p - core;
        float length = glm::length(d);
        glm::vec2 normal = length > 1e-4f ? d / length : glm::vec2(0.0f, p.y < 0.0f ? -1.0f : 1.0f);
        _outer[i] = _outline[i] + normal * blur;
    }
    Strip(_outline, _outer, color, true);
}

void DrawList::RadialFill(std::span<const glm::vec2> outline, glm::vec2 centre, float share, Color color) {
    if (outline.size() < 3 || !(share > 0.0f)) {
        return;
    }
    if (share >= 1.0f) {
        // A full share is the whole shape, with no cut edges to work out.
        FeatheredFill(outline, color);
        return;
    }
    float sweep = share * 2.0f * PI_F;
    // Corners within the sweep, in clock order, between the exits at 0 and at the sweep's end.
    glm::vec2 previous = RayExit(outline, centre, 0.0f);
    std::size_t start = 0;
    // Larger than 2π, so the first corner tested always replaces it.
    float startAngle = 7.0f;
    for (std::size_t i = 0; i < outline.size(); ++i) {
        float a = ClockAngle(outline[i] - centre);
        if (a < startAngle) {
            startAngle = a;
            start = i;
        }
    }
    // The rim, from the start of the sweep to its end.
    _a.clear();
    _a.push_back(previous);
    for (std::size_t k = 0; k < outline.size(); ++k) {
        // Walks on from the corner nearest after straight up. The outline must run clockwise, as
        // CornerArcs makes it, or the angles would not rise and the break below would come too
        // soon.
        const glm::vec2& p = outline[(start + k) % outline.size()];
        float a = ClockAngle(p - centre);
        // A corner exactly at the start is already there as the first exit point.
        if (a <= 1e-6f) {
            continue;
        }
        if (a >= sweep) {
            break;
        }
        _a.push_back(p);
    }
    // For a square with corners at ±1 around the centre and a share of 0.25, the rim is (0, -1),
    // (1, -1), (1, 0).
    _a.push_back(RayExit(outline, centre, sweep));
    if (_feather > 0.0f) {
        // The rim fades out over the feather, pushed along the direction from the centre (the
        // shapes that fill radially are round or nearly so); the cut edges stay sharp.
        float half = _feather * 0.5f;
        _b.resize(_a.size());
        for (std::size_t i = 0; i < _a.size(); ++i) {
            glm::vec2 d = _a[i] - centre;
            float length = glm::length(d);
            glm::vec2 out = length > 1e-4f ? d / length * half : glm::vec2(0.0f);
            _b[i] = _a[i] + out;
            _a[i] -= out;
        }
    }
    for (std::size_t i = 1; i < _a.size(); ++i) {
        // A fan from the centre, so the outline must be fully visible from there.
        Push(centre, _a[i - 1], _a[i], color);
    }
    if (_feather > 0.0f) {
        // Left open, since a closed strip would draw a band from the end of the sweep back to its
        // start.
        Strip(_a, _b, color, true, false);
    }
}

void DrawList::TexturedRect(const DrawRect& rect, const DrawRect& uv, DrawTexture texture, Color color) {
    if (!(rect.Width > 0.0f) || !(rect.Height > 0.0f)) {
        return;
    }
    Begin(texture);
    glm::vec2 p0 = rect.Min(), p1 = rect.Max();
    glm::vec2 t0 = uv.Min(), t1 = uv.Max();
    PushVertex(p0, t0, color);
    // The corners of `uv` go to the matching corners of `rect`, and both triangles share the
    // diagonal from p0 to p1.
    PushVertex({p1.x, p0.y}, {t1.x, t0.y}, color);
    PushVertex(p1, t1, color);
    PushVertex(p0, t0, color);
    PushVertex(p1, t1, color);
    PushVertex({p0.x, p1.y}, {t0.x, t1.y}, color);
}

void DrawList::RotateFrom(std::size_t first, glm::vec2 centre, float radians) {
    float c = std::cos(radians);
    float s = std::sin(radians);
    for (std::size_t i = first; i < _vertices.size(); ++i) {
        glm::vec2 d = _vertices[i].Position - centre;
        // A positive angle turns (1, 0) towards (0, 1), clockwise where y points down. Vertices
        // before `first`, clip rectangles and _light stay as they are, so a caller notes the
        // vertex count before drawing what it wants turned.
        _vertices[i].Position = centre + glm::vec2(d.x * c - d.y * s, d.x * s + d.y * c);
    }
}

} // namespace Engine
