#include "platform/backends/sfml/SfmlInterfaceFold.hpp"

#include "platform/backends/sfml/SfmlDrawView.hpp"

#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/Vertex.hpp>
#include <SFML/Graphics/View.hpp>
#include <SFML/OpenGL.hpp>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>

namespace Engine::Sfml {
namespace {

/// More rectangles than this that do not cover the whole screen are left to the interface:
/// each cuts the world's triangles along its edges.
constexpr std::size_t MOST_PARTIAL_SHADES = 4;
/// A feathered rectangle is its quad and the eight triangles of its fading edge.
constexpr std::size_t QUAD_VERTICES = 6;
constexpr std::size_t FEATHER_VERTICES = 24;

struct FoldBox {
    float X0, Y0, X1, Y1;
};

bool SameColourOf(const DrawVertex& a, const DrawVertex& b) {
    return a.R == b.R && a.G == b.G && a.B == b.B && a.A == b.A;
}

float TriangleArea(const DrawVertex* t) {
    glm::vec2 a = t[0].Position;
    glm::vec2 b = t[1].Position;
    glm::vec2 c = t[2].Position;
    return std::abs((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x)) * 0.5f;
}

/// The corner of `box` that `p` is (x bit 1, y bit 2), or −1 when it is none.
int CornerOf(glm::vec2 p, const FoldBox& box) {
    int x = p.x == box.X0 ? 0 : p.x == box.X1 ? 1 : -1;
    int y = p.y == box.Y0 ? 0 : p.y == box.Y1 ? 2 : -1;
    return x < 0 || y < 0 ? -1 : x + y;
}

/// Whether the six vertices at `v` are two triangles of one colour that cover an axis-aligned
/// rectangle exactly, split along a diagonal; `box` is the rectangle.
bool IsFlatQuad(const DrawVertex* v, FoldBox& box) {
    box = {v[0].Position.x, v[0].Position.y, v[0].Position.x, v[0].Position.y};
    for (std::size_t i = 0; i < QUAD_VERTICES; ++i) {
        if (!SameColourOf(v[i], v[0])) {
            return false;
        }
        box.X0 = std::min(box.X0, v[i].Position.x);
        box.Y0 = std::min(box.Y0, v[i].Position.y);
        box.X1 = std::max(box.X1, v[i].Position.x);
        box.Y1 = std::max(box.Y1, v[i].Position.y);
    }
    if (!(box.X0 < box.X1 && box.Y0 < box.Y1)) {
        return false;
    }
    // Each triangle is three distinct corners; the corners they leave out are opposite ones.
    std::array<int, 2> missing{};
    for (int t = 0; t < 2; ++t) {
        int seen = 0;
        for (int i = 0; i < 3; ++i) {
            int corner = CornerOf(v[t * 3 + i].Position, box);
            if (corner < 0 || (seen & (1 << corner))) {
                return false;
            }
            seen |= 1 << corner;
        }
        missing[static_cast<std::size_t>(t)] = std::countr_zero(static_cast<unsigned>(~seen & 15));
    }
    return (missing[0] ^ missing[1]) == 3;
}

/// Whether the vertices at `v` are the fading edge `DrawList` gives the rectangle `inner` of
/// `colour`: eight triangles between its corners, at full colour, and the corners of the
/// rectangle grown by the same width up to a pixel all round, clear, filling the band between.
bool IsFeatherOf(const DrawVertex* v, const FoldBox& inner, const DrawVertex& colour) {
    float width = -1.0f;
    for (std::size_t i = 0; i < FEATHER_VERTICES && width < 0.0f; ++i) {
        if (v[i].A == 0) {
            width = inner.X0 - v[i].Position.x;
            if (width <= 0.0f) {
                width = v[i].Position.x - inner.X1;
            }
        }
    }
    if (!(width > 0.0f && width <= 1.0f)) {
        return false;
    }
    FoldBox outer{inner.X0 - width, inner.Y0 - width, inner.X1 + width, inner.Y1 + width};
    float area = 0.0f;
    for (std::size_t t = 0; t < FEATHER_VERTICES; t += 3) {
        int innerCorners = 0;
        for (std::size_t i = t; i < t + 3; ++i) {
            const DrawVertex& p = v[i];
            if (p.R != colour.R || p.G != colour.G || p.B != colour.B) {
                return false;
            }
            if (p.A == colour.A && CornerOf(p.Position, inner) >= 0) {
                ++innerCorners;
            } else if (p.A != 0 || CornerOf(p.Position, outer) < 0) {
                return false;
            }
        }
        float piece = TriangleArea(v + t);
        if (innerCorners == 3 || !(piece > 0.0f)) {
            return false;
        }
        area += piece;
    }
    float band =
        (outer.X1 - outer.X0) * (outer.Y1 - outer.Y0) - (inner.X1 - inner.X0) * (inner.Y1 - inner.Y0);
    return std::abs(area - band) <= band * 1e-4f;
}

bool OnWholePixel(float value) {
    return std::floor(value) == value;
}

/// What the rectangles over a pixel do to a colour channel c: c × `Keep` + `Add`.
struct ColourChange {
    float Keep = 1.0f;
    std::array<float, 3> Add{0.0f, 0.0f, 0.0f};

    void Then(const ShadeRect& shade) {
        float stay = 1.0f - shade.Alpha;
        Keep *= stay;
        Add = {Add[0] * stay + shade.R * shade.Alpha, Add[1] * stay + shade.G * shade.Alpha,
               Add[2] * stay + shade.B * shade.Alpha};
    }
    std::uint8_t Apply(float c, int channel) const {
        float changed = c * Keep + Add[static_cast<std::size_t>(channel)];
        return static_cast<std::uint8_t>(std::lround(std::clamp(changed, 0.0f, 255.0f)));
    }
    friend bool operator==(const ColourChange&, const ColourChange&) = default;
};

/// The change at the pixel point `at`: every rectangle over it, in order.
ColourChange ChangeAt(const ShadeFold& fold, sf::Vector2f at) {
    ColourChange change;
    for (const ShadeRect& shade : fold.Rects) {
        if (at.x >= static_cast<float>(shade.X0) && at.x < static_cast<float>(shade.X1) &&
            at.y >= static_cast<float>(shade.Y0) && at.y < static_cast<float>(shade.Y1)) {
            change.Then(shade);
        }
    }
    return change;
}

/// A corner of a world triangle: where it lies in the picture plane and on the screen, and its
/// colour, kept unrounded while a triangle is cut.
struct CutCorner {
    sf::Vector2f Plane;
    sf::Vector2f Screen;
    std::array<float, 4> Colour;
};

CutCorner CornerBetween(const CutCorner& a, const CutCorner& b, float t) {
    CutCorner c;
    c.Plane = a.Plane + (b.Plane - a.Plane) * t;
    c.Screen = a.Screen + (b.Screen - a.Screen) * t;
    for (std::size_t i = 0; i < 4; ++i) {
        c.Colour[i] = a.Colour[i] + (b.Colour[i] - a.Colour[i]) * t;
    }
    return c;
}

/// A straight line across the screen: x = `At` (`Vertical`) or y = `At`.
struct CutLine {
    bool Vertical;
    float At;
};

using CutPolygon = std::vector<CutCorner>;

float CoordinateAlong(const CutCorner& c, const CutLine& line) {
    return line.Vertical ? c.Screen.x : c.Screen.y;
}

/// `polygon` cut by `line` into the part before it and the part from it on.
void CutBy(const CutPolygon& polygon, const CutLine& line, CutPolygon& before, CutPolygon& after) {
    before.clear();
    after.clear();
    for (std::size_t i = 0; i < polygon.size(); ++i) {
        const CutCorner& p = polygon[i];
        const CutCorner& q = polygon[(i + 1) % polygon.size()];
        float dp = CoordinateAlong(p, line) - line.At;
        float dq = CoordinateAlong(q, line) - line.At;
        (dp < 0.0f ? before : after).push_back(p);
        if ((dp < 0.0f) != (dq < 0.0f)) {
            CutCorner cut = CornerBetween(p, q, dp / (dp - dq));
            before.push_back(cut);
            after.push_back(cut);
        }
    }
}

/// What a recoloured corner is for: the picture (its colour changed), light added over it (its
/// colour scaled down with the picture under it) or the ceiling of that light (white changed).
enum class FoldUse { Picture, Light, Ceiling };

/// The world's triangles (or its light), each recoloured by the change where it lies, those
/// across a rectangle's edge cut there first.
class FoldCutter {
public:
    FoldCutter(const ShadeFold& fold, const sf::View& view, sf::Vector2u size)
        : _fold(fold)
        , _toNdc(view.getTransform())
        , _half(static_cast<float>(size.x) * 0.5f, static_cast<float>(size.y) * 0.5f) {
        for (const ShadeRect& shade : fold.Rects) {
            auto add = [this](bool vertical, int at, unsigned limit) {
                if (at > 0 && static_cast<unsigned>(at) < limit) {
                    _lines.push_back({vertical, static_cast<float>(at)});
                }
            };
            add(true, shade.X0, size.x);
            add(true, shade.X1, size.x);
            add(false, shade.Y0, size.y);
            add(false, shade.Y1, size.y);
        }
        _uniform = _lines.empty();
        if (_uniform) {
            _everywhere = ChangeAt(fold, {0.0f, 0.0f});
        }
    }

    /// `vertices` (in the plane's units, y up), recoloured for `use` and cut, into `out`.
    void Recolour(const std::vector<DrawVertex>& vertices, std::size_t first, FoldUse use,
                  std::vector<sf::Vertex>& out) {
        out.clear();
        out.reserve(vertices.size() - std::min(first, vertices.size()));
        std::size_t end = vertices.size() - vertices.size() % 3;
        for (std::size_t i = first; i < end; i += 3) {
            if (_uniform) {
                for (std::size_t k = i; k < i + 3; ++k) {
                    const DrawVertex& v = vertices[k];
                    out.push_back(Changed({v.Position.x, -v.Position.y},
                                          {static_cast<float>(v.R), static_cast<float>(v.G),
                                           static_cast<float>(v.B), static_cast<float>(v.A)},
                                          _everywhere, use));
                }
                continue;
            }
            _polygon.clear();
            for (std::size_t k = i; k < i + 3; ++k) {
                const DrawVertex& v = vertices[k];
                CutCorner c;
                c.Plane = {v.Position.x, -v.Position.y};
                c.Screen = ToScreen(c.Plane);
                c.Colour = {static_cast<float>(v.R), static_cast<float>(v.G), static_cast<float>(v.B),
                            static_cast<float>(v.A)};
                _polygon.push_back(c);
            }
            // Only the lines across the triangle's bounds can cut it.
            float left = std::min({_polygon[0].Screen.x, _polygon[1].Screen.x, _polygon[2].Screen.x});
            float right = std::max({_polygon[0].Screen.x, _polygon[1].Screen.x, _polygon[2].Screen.x});
            float top = std::min({_polygon[0].Screen.y, _polygon[1].Screen.y, _polygon[2].Screen.y});
            float bottom = std::max({_polygon[0].Screen.y, _polygon[1].Screen.y, _polygon[2].Screen.y});
            _across.clear();
            for (const CutLine& line : _lines) {
                float low = line.Vertical ? left : top;
                float high = line.Vertical ? right : bottom;
                if (low < line.At && line.At < high) {
                    _across.push_back(line);
                }
            }
            _pieces.clear();
            _pieces.push_back(_polygon);
            for (const CutLine& line : _across) {
                std::size_t count = _pieces.size();
                for (std::size_t p = 0; p < count; ++p) {
                    float low = 1e30f;
                    float high = -1e30f;
                    for (const CutCorner& c : _pieces[p]) {
                        low = std::min(low, CoordinateAlong(c, line));
                        high = std::max(high, CoordinateAlong(c, line));
                    }
                    if (!(low < line.At && line.At < high)) {
                        continue;
                    }
                    CutBy(_pieces[p], line, _before, _after);
                    _pieces[p] = _before;
                    _pieces.push_back(_after);
                }
            }
            for (const CutPolygon& piece : _pieces) {
                if (piece.size() < 3) {
                    continue;
                }
                sf::Vector2f centre{0.0f, 0.0f};
                for (const CutCorner& c : piece) {
                    centre += c.Screen;
                }
                centre /= static_cast<float>(piece.size());
                // A piece that reaches off the screen lies in the cell its part on the screen does.
                centre.x = std::clamp(centre.x, 0.0f, _half.x * 2.0f - 0.5f);
                centre.y = std::clamp(centre.y, 0.0f, _half.y * 2.0f - 0.5f);
                ColourChange change = ChangeAt(_fold, centre);
                // Uncut, the triangle keeps its very corners, so it covers the pixels it did.
                for (std::size_t k = 1; k + 1 < piece.size(); ++k) {
                    out.push_back(Changed(piece[0].Plane, piece[0].Colour, change, use));
                    out.push_back(Changed(piece[k].Plane, piece[k].Colour, change, use));
                    out.push_back(Changed(piece[k + 1].Plane, piece[k + 1].Colour, change, use));
                }
            }
        }
    }

private:
    sf::Vector2f ToScreen(sf::Vector2f plane) const {
        sf::Vector2f ndc = _toNdc.transformPoint(plane);
        return {(ndc.x + 1.0f) * _half.x, (1.0f - ndc.y) * _half.y};
    }

    static sf::Vertex Changed(sf::Vector2f plane, const std::array<float, 4>& colour,
                              const ColourChange& change, FoldUse use) {
        auto round = [](float c) {
            return static_cast<std::uint8_t>(std::lround(std::clamp(c, 0.0f, 255.0f)));
        };
        sf::Vertex v;
        v.position = plane;
        if (use == FoldUse::Light) {
            // Added light is darkened by the shades over it as the picture under it is.
            v.color = sf::Color(round(colour[0] * change.Keep), round(colour[1] * change.Keep),
                                round(colour[2] * change.Keep), round(colour[3]));
        } else if (use == FoldUse::Ceiling) {
            v.color =
                sf::Color(change.Apply(255.0f, 0), change.Apply(255.0f, 1), change.Apply(255.0f, 2), 255);
        } else {
            v.color = sf::Color(change.Apply(colour[0], 0), change.Apply(colour[1], 1),
                                change.Apply(colour[2], 2), round(colour[3]));
        }
        return v;
    }

    const ShadeFold& _fold;
    sf::Transform _toNdc;
    sf::Vector2f _half;
    std::vector<CutLine> _lines;
    std::vector<CutLine> _across;
    bool _uniform = true;
    ColourChange _everywhere;
    CutPolygon _polygon;
    CutPolygon _before;
    CutPolygon _after;
    std::vector<CutPolygon> _pieces;
};

/// Whether a flat translucent quad over the whole screen (a popup's shade) follows in the
/// interface after its first `from` vertices: the kept interface then lays the first shades,
/// that one and the others between as one colour a square, for less than drawing them with the
/// world would save.
bool ShadedAgainLater(const DrawList& ui, std::size_t from, glm::uvec2 size) {
    const auto& vertices = ui.Vertices();
    for (const DrawBatch& batch : ui.Batches()) {
        if (!batch.Texture.Empty()) {
            continue;
        }
        std::size_t end = std::min<std::size_t>(batch.First + batch.Count, vertices.size());
        for (std::size_t i = std::max<std::size_t>(batch.First, from); i + QUAD_VERTICES <= end; i += 3) {
            const DrawVertex& v = vertices[i];
            if (v.Position.x > 1.0f || v.Position.y > 1.0f || v.A == 0 || v.A == 255) {
                continue;
            }
            FoldBox box{};
            if (IsFlatQuad(&v, box) && box.X0 <= 1.0f && box.Y0 <= 1.0f &&
                box.X1 >= static_cast<float>(size.x) - 1.0f && box.Y1 >= static_cast<float>(size.y) - 1.0f) {
                return true;
            }
        }
    }
    return false;
}

} // namespace

ShadeFold FindShadeFold(const DrawList& ui, glm::uvec2 size) {
    ShadeFold fold;
    const auto& batches = ui.Batches();
    if (batches.empty() || size.x == 0 || size.y == 0) {
        return fold;
    }
    const DrawBatch& batch = batches.front();
    if (!batch.Texture.Empty() || batch.Clipped || batch.First != 0) {
        return fold;
    }
    const DrawVertex* v = ui.Vertices().data();
    std::size_t count = std::min<std::size_t>(batch.Count, ui.Vertices().size());
    std::size_t partial = 0;
    std::size_t at = 0;
    while (at + QUAD_VERTICES <= count) {
        FoldBox box{};
        if (!IsFlatQuad(v + at, box) || v[at].A == 0) {
            break;
        }
        std::size_t used = QUAD_VERTICES;
        FoldBox pixels = box;
        if (at + QUAD_VERTICES + FEATHER_VERTICES <= count &&
            IsFeatherOf(v + at + QUAD_VERTICES, box, v[at])) {
            // The edge fades out from pixel centres on: the pixels whose centres the quad holds
            // get its full colour, the others none.
            used += FEATHER_VERTICES;
            pixels = {box.X0 - 0.5f, box.Y0 - 0.5f, box.X1 + 0.5f, box.Y1 + 0.5f};
        }
        if (!OnWholePixel(pixels.X0) || !OnWholePixel(pixels.Y0) || !OnWholePixel(pixels.X1) ||
            !OnWholePixel(pixels.Y1)) {
            break;
        }
        ShadeRect shade;
        shade.X0 = std::clamp(static_cast<int>(pixels.X0), 0, static_cast<int>(size.x));
        shade.Y0 = std::clamp(static_cast<int>(pixels.Y0), 0, static_cast<int>(size.y));
        shade.X1 = std::clamp(static_cast<int>(pixels.X1), 0, static_cast<int>(size.x));
        shade.Y1 = std::clamp(static_cast<int>(pixels.Y1), 0, static_cast<int>(size.y));
        bool whole = shade.X0 == 0 && shade.Y0 == 0 && shade.X1 == static_cast<int>(size.x) &&
                     shade.Y1 == static_cast<int>(size.y);
        if (!whole && ++partial > MOST_PARTIAL_SHADES) {
            break;
        }
        shade.R = static_cast<float>(v[at].R);
        shade.G = static_cast<float>(v[at].G);
        shade.B = static_cast<float>(v[at].B);
        shade.Alpha = static_cast<float>(v[at].A) / 255.0f;
        at += used;
        fold.Vertices = at;
        if (shade.X0 >= shade.X1 || shade.Y0 >= shade.Y1) {
            continue;
        }
        fold.Rects.push_back(shade);
        auto x0 = static_cast<float>(shade.X0);
        auto y0 = static_cast<float>(shade.Y0);
        auto x1 = static_cast<float>(shade.X1);
        auto y1 = static_cast<float>(shade.Y1);
        fold.Shapes.Quad({x0, y0}, {x1, y0}, {x1, y1}, {x0, y1},
                         {shade.R / 255.0f, shade.G / 255.0f, shade.B / 255.0f,
                          static_cast<float>(v[at - used].A) / 255.0f});
    }
    if (fold.Rects.empty() || ShadedAgainLater(ui, fold.Vertices, size)) {
        return {};
    }
    return fold;
}

void DrawCanvasFolded(sf::RenderTarget& target, const DrawList& canvas, const ViewPose& pose,
                      sf::Color background, const ShadeFold& fold) {
    static std::vector<sf::Vertex> picture;
    sf::Vector2u size = target.getSize();
    sf::View view = MakeView(pose, {static_cast<int>(size.x), static_cast<int>(size.y)});
    const auto& vertices = canvas.Vertices();
    // What a quad over the whole view hides is not drawn; the quad's colour is the ground.
    std::size_t first = CanvasAfterCoveringQuad(vertices, view);
    sf::Color ground = background;
    if (first > 0) {
        const DrawVertex& quad = vertices[first - 1];
        ground = sf::Color(quad.R, quad.G, quad.B, quad.A);
    }

    // The ground: a clear changed as the screen's whole shades change it, then each cell of the
    // rectangles' edges that another shade lies over, as its own flat colour.
    std::vector<int> xs{0, static_cast<int>(size.x)};
    std::vector<int> ys{0, static_cast<int>(size.y)};
    for (const ShadeRect& shade : fold.Rects) {
        xs.insert(xs.end(), {shade.X0, shade.X1});
        ys.insert(ys.end(), {shade.Y0, shade.Y1});
    }
    std::sort(xs.begin(), xs.end());
    xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
    std::sort(ys.begin(), ys.end());
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
    ColourChange outside;
    for (const ShadeRect& shade : fold.Rects) {
        if (shade.X0 == 0 && shade.Y0 == 0 && shade.X1 == static_cast<int>(size.x) &&
            shade.Y1 == static_cast<int>(size.y)) {
            outside.Then(shade);
        }
    }
    auto changed = [&ground](const ColourChange& change) {
        return sf::Color(change.Apply(ground.r, 0), change.Apply(ground.g, 1), change.Apply(ground.b, 2),
                         ground.a);
    };
    target.clear(changed(outside));
    bool worldShows = outside.Keep > 0.0f;
    std::vector<sf::Vertex> cells;
    for (std::size_t j = 0; j + 1 < ys.size(); ++j) {
        for (std::size_t i = 0; i + 1 < xs.size(); ++i) {
            auto x0 = static_cast<float>(xs[i]);
            auto x1 = static_cast<float>(xs[i + 1]);
            auto y0 = static_cast<float>(ys[j]);
            auto y1 = static_cast<float>(ys[j + 1]);
            ColourChange change = ChangeAt(fold, {(x0 + x1) * 0.5f, (y0 + y1) * 0.5f});
            worldShows = worldShows || change.Keep > 0.0f;
            if (change == outside) {
                continue;
            }
            sf::Color colour = changed(change);
            cells.insert(cells.end(), {sf::Vertex({x0, y0}, colour), sf::Vertex({x1, y0}, colour),
                                       sf::Vertex({x1, y1}, colour), sf::Vertex({x0, y0}, colour),
                                       sf::Vertex({x1, y1}, colour), sf::Vertex({x0, y1}, colour)});
        }
    }
    if (!cells.empty()) {
        target.setView(
            sf::View(sf::FloatRect(0.0f, 0.0f, static_cast<float>(size.x), static_cast<float>(size.y))));
        target.draw(cells.data(), cells.size(), sf::Triangles, sf::RenderStates(sf::BlendNone));
    }
    if (!worldShows) {
        // Opaque shades over all of it: nothing of the world shows.
        return;
    }

    target.setView(view);
    FoldCutter cutter(fold, view, size);
    cutter.Recolour(vertices, first, FoldUse::Picture, picture);
    if (!picture.empty()) {
        // As the world is drawn straight: only what the view shows, runs joined where that
        // keeps the pixels.
        DrawWorldTriangles(target, picture, 0, view);
    }
    if (!canvas.LightVertices().empty()) {
        cutter.Recolour(canvas.LightVertices(), 0, FoldUse::Light, picture);
        target.draw(picture.data(), picture.size(), sf::Triangles, sf::RenderStates(sf::BlendAdd));
        // Light added to a bright ground stops at white, and the shades then darken that white:
        // under the light nothing is brighter than white changed, so it is cut down to that.
        cutter.Recolour(canvas.LightVertices(), 0, FoldUse::Ceiling, picture);
        if (!picture.empty() && target.setActive(true)) {
            glBlendEquation(GL_MIN);
            glVertexPointer(2, GL_FLOAT, sizeof(sf::Vertex), &picture[0].position);
            glColorPointer(4, GL_UNSIGNED_BYTE, sizeof(sf::Vertex), &picture[0].color);
            glTexCoordPointer(2, GL_FLOAT, sizeof(sf::Vertex), &picture[0].texCoords);
            glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(picture.size()));
            glBlendEquation(GL_FUNC_ADD);
            target.resetGLStates();
        }
    }
}

} // namespace Engine::Sfml
