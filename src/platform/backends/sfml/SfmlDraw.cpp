#include "platform/backends/sfml/SfmlDraw.hpp"

#include "platform/backends/sfml/SfmlDrawView.hpp"

#include "platform/backends/sfml/SfmlRenderDevice.hpp"

#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/Graphics/Vertex.hpp>
#include <SFML/Graphics/View.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

namespace Engine::Sfml {
namespace {

/// Canvas corners as SFML vertices in the picture plane (x, −z), in a buffer kept between frames.
const std::vector<sf::Vertex>& ToSfml(const std::vector<DrawVertex>& corners) {
    static std::vector<sf::Vertex> buffer;
    buffer.resize(corners.size());
    for (std::size_t i = 0; i < corners.size(); ++i) {
        const DrawVertex& c = corners[i];
        buffer[i].position = {c.Position.x, -c.Position.y};
        buffer[i].color = sf::Color(c.R, c.G, c.B, c.A);
    }
    return buffer;
}

/// Twice the signed area of the triangle (a, b, c).
float Cross(sf::Vector2f a, sf::Vector2f b, sf::Vector2f c) {
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

// The covering quad is looked for in SFML's vertices (the straight picture) and in the canvas's
// own (the picture with the interface's shades folded in): where each keeps a corner in the
// picture plane, its colour and its alpha.
sf::Vector2f PlanePoint(const sf::Vertex& v) {
    return v.position;
}
sf::Vector2f PlanePoint(const DrawVertex& v) {
    return {v.Position.x, -v.Position.y};
}
bool SameColour(const sf::Vertex& a, const sf::Vertex& b) {
    return a.color == b.color;
}
bool SameColour(const DrawVertex& a, const DrawVertex& b) {
    return a.R == b.R && a.G == b.G && a.B == b.B && a.A == b.A;
}
std::uint8_t AlphaOf(const sf::Vertex& v) {
    return v.color.a;
}
std::uint8_t AlphaOf(const DrawVertex& v) {
    return v.A;
}

template <class Vertex>
bool InTriangle(sf::Vector2f p, const Vertex* t) {
    float d1 = Cross(PlanePoint(t[0]), PlanePoint(t[1]), p);
    float d2 = Cross(PlanePoint(t[1]), PlanePoint(t[2]), p);
    float d3 = Cross(PlanePoint(t[2]), PlanePoint(t[0]), p);
    return (d1 >= 0.0f && d2 >= 0.0f && d3 >= 0.0f) || (d1 <= 0.0f && d2 <= 0.0f && d3 <= 0.0f);
}

/// The view's corners in the picture plane, a little beyond them so edges are covered too, and
/// the box around them.
struct ViewCorners {
    std::array<sf::Vector2f, 4> Corners;
    sf::Vector2f Min;
    sf::Vector2f Max;
};

/// Whether the six corners from `at` on are a quad as the draw list makes one, (a, b, c) and
/// (a, c, d) around a convex outline, opaque and of one colour, covering the whole of what the
/// view shows.
template <class Vertex>
bool CoversView(const Vertex* quad, const ViewCorners& view) {
    if (AlphaOf(quad[0]) != 255 || PlanePoint(quad[3]) != PlanePoint(quad[0]) ||
        PlanePoint(quad[4]) != PlanePoint(quad[2])) {
        return false;
    }
    // Most quads are far smaller than the view: their box tells at once.
    sf::Vector2f lo = PlanePoint(quad[0]);
    sf::Vector2f hi = lo;
    for (std::size_t i : {1u, 2u, 5u}) {
        sf::Vector2f p = PlanePoint(quad[i]);
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
    }
    if (lo.x > view.Min.x || lo.y > view.Min.y || hi.x < view.Max.x || hi.y < view.Max.y) {
        return false;
    }
    for (std::size_t i = 1; i < 6; ++i) {
        if (!SameColour(quad[i], quad[0])) {
            return false;
        }
    }
    // Convex: every turn around a, b, c, d the same way.
    std::array<sf::Vector2f, 4> outline{PlanePoint(quad[0]), PlanePoint(quad[1]), PlanePoint(quad[2]),
                                        PlanePoint(quad[5])};
    bool left = false;
    bool right = false;
    for (std::size_t i = 0; i < 4; ++i) {
        float turn = Cross(outline[i], outline[(i + 1) % 4], outline[(i + 2) % 4]);
        left = left || turn > 0.0f;
        right = right || turn < 0.0f;
    }
    if (left == right) {
        return false;
    }
    for (sf::Vector2f corner : view.Corners) {
        if (!InTriangle(corner, quad) && !InTriangle(corner, quad + 3)) {
            return false;
        }
    }
    return true;
}

/// Where the triangles that show begin: just after the last quad that covers the whole view
/// (a background: everything before it is hidden), else 0. Its corners are at the index
/// returned less 6.
template <class Vertex>
std::size_t AfterCoveringQuad(const std::vector<Vertex>& picture, const sf::View& view) {
    constexpr std::size_t QUAD = 6;
    std::size_t end = picture.size() - picture.size() % 3;
    if (end < QUAD) {
        return 0;
    }
    const sf::Transform& toPlane = view.getInverseTransform();
    ViewCorners corners{{toPlane.transformPoint(-1.01f, -1.01f), toPlane.transformPoint(1.01f, -1.01f),
                         toPlane.transformPoint(1.01f, 1.01f), toPlane.transformPoint(-1.01f, 1.01f)},
                        {},
                        {}};
    corners.Min = corners.Max = corners.Corners[0];
    for (sf::Vector2f c : corners.Corners) {
        corners.Min = {std::min(corners.Min.x, c.x), std::min(corners.Min.y, c.y)};
        corners.Max = {std::max(corners.Max.x, c.x), std::max(corners.Max.y, c.y)};
    }
    for (std::size_t at = end - QUAD + 3; at >= 3;) {
        at -= 3;
        if (CoversView(&picture[at], corners)) {
            return at + QUAD;
        }
    }
    return 0;
}

bool Opaque(const sf::Vertex* triangle) {
    return triangle[0].color.a == 255 && triangle[1].color.a == 255 && triangle[2].color.a == 255;
}

/// A rectangle of the view's clip space (x and y from −1 to 1 across the picture).
struct ClipBox {
    float MinX, MinY, MaxX, MaxY;

    bool Meets(const ClipBox& other) const {
        return MinX <= other.MaxX && other.MinX <= MaxX && MinY <= other.MaxY && other.MinY <= MaxY;
    }
};

/// A run of consecutive triangles of one kind (opaque or blended) that the view can show: the
/// triangles `First` .. `End` − 1 of the kept ones, what they cover, and the draw they join.
struct Piece {
    std::uint32_t First;
    std::uint32_t End;
    ClipBox Box;
    std::uint32_t Draw;
};

/// The working memory of `DrawInRuns`, kept between frames so a steady frame allocates nothing.
struct RunScratch {
    std::vector<sf::Vector2f> Clip;
    /// The picture's triangles the view can show, by the index of their first corner.
    std::vector<std::uint32_t> Kept;
    std::vector<Piece> Pieces;
    /// Whether each draw is opaque, and where its corners start in `Sent`.
    std::vector<bool> DrawOpaque;
    std::vector<std::uint32_t> DrawStart;
    /// What the last draw covers, piece by piece.
    std::vector<ClipBox> LastDrawBoxes;
    std::vector<sf::Vertex> Sent;
};

RunScratch& TheRunScratch() {
    static RunScratch scratch;
    return scratch;
}

/// Draws the triangles from `first` on as if each were drawn in its order, each run of opaque
/// ones with blending off: the same pixels as blending them (an opaque colour replaces what is
/// under it, alpha too), for less work in a software renderer, which can also drop what an
/// opaque run hides. Two things make it fewer, smaller draws with the same pixels:
/// - a triangle that lies wholly beyond an edge of the view is not sent;
/// - a run goes into the last draw of its kind but one when it covers nothing of the last draw
///   (shapes that do not overlap look the same in either order), so trees and their shadows
///   across the grass are one opaque and one blended draw instead of one of each per tree.
void DrawInRuns(sf::RenderTarget& target, const std::vector<sf::Vertex>& picture, std::size_t first,
                const sf::View& view, sf::BlendMode blended) {
    RunScratch& s = TheRunScratch();
    std::size_t end = picture.size() - picture.size() % 3;
    const sf::Transform& toClip = view.getTransform();
    sf::Vector2u size = target.getSize();
    // Two pixels of room for culling, one for telling shapes apart: the GPU's rounding of the
    // same corners can't make them meet.
    float cullX = 1.0f + 4.0f / static_cast<float>(std::max(size.x, 1u));
    float cullY = 1.0f + 4.0f / static_cast<float>(std::max(size.y, 1u));
    float apartX = 2.0f / static_cast<float>(std::max(size.x, 1u));
    float apartY = 2.0f / static_cast<float>(std::max(size.y, 1u));
    s.Clip.resize(end);
    for (std::size_t i = first; i < end; ++i) {
        s.Clip[i] = toClip.transformPoint(picture[i].position);
    }
    s.Kept.clear();
    s.Pieces.clear();
    s.DrawOpaque.clear();
    s.LastDrawBoxes.clear();
    bool runOpaque = false;
    for (std::size_t t = first; t < end; t += 3) {
        const sf::Vector2f* c = &s.Clip[t];
        ClipBox box{std::min({c[0].x, c[1].x, c[2].x}), std::min({c[0].y, c[1].y, c[2].y}),
                    std::max({c[0].x, c[1].x, c[2].x}), std::max({c[0].y, c[1].y, c[2].y})};
        if (box.MinX > cullX || box.MaxX < -cullX || box.MinY > cullY || box.MaxY < -cullY) {
            continue;
        }
        bool opaque = Opaque(&picture[t]);
        auto index = static_cast<std::uint32_t>(s.Kept.size());
        s.Kept.push_back(static_cast<std::uint32_t>(t));
        if (!s.Pieces.empty() && opaque == runOpaque) {
            ClipBox& b = s.Pieces.back().Box;
            b = {std::min(b.MinX, box.MinX), std::min(b.MinY, box.MinY), std::max(b.MaxX, box.MaxX),
                 std::max(b.MaxY, box.MaxY)};
            s.Pieces.back().End = index + 1;
            continue;
        }
        runOpaque = opaque;
        s.Pieces.push_back({index, index + 1, box, 0});
    }
    // Each piece joins a draw, in order.
    runOpaque = false;
    for (Piece& piece : s.Pieces) {
        bool opaque = Opaque(&picture[s.Kept[piece.First]]);
        ClipBox grown{piece.Box.MinX - apartX, piece.Box.MinY - apartY, piece.Box.MaxX + apartX,
                      piece.Box.MaxY + apartY};
        auto draws = static_cast<std::uint32_t>(s.DrawOpaque.size());
        if (draws > 0 && s.DrawOpaque.back() == opaque) {
            // The last draw is of this kind: the piece goes at its end, where it stands anyway.
            piece.Draw = draws - 1;
            s.LastDrawBoxes.push_back(grown);
            continue;
        }
        bool apart = draws >= 2 && std::none_of(s.LastDrawBoxes.begin(), s.LastDrawBoxes.end(),
                                                [&](const ClipBox& b) { return b.Meets(grown); });
        if (apart) {
            piece.Draw = draws - 2;
            continue;
        }
        piece.Draw = draws;
        s.DrawOpaque.push_back(opaque);
        s.LastDrawBoxes.clear();
        s.LastDrawBoxes.push_back(grown);
    }
    // The corners of each draw, its pieces in their order.
    s.DrawStart.assign(s.DrawOpaque.size() + 1, 0);
    for (const Piece& piece : s.Pieces) {
        s.DrawStart[piece.Draw + 1] += (piece.End - piece.First) * 3;
    }
    for (std::size_t d = 1; d < s.DrawStart.size(); ++d) {
        s.DrawStart[d] += s.DrawStart[d - 1];
    }
    s.Sent.resize(s.DrawStart.back());
    for (const Piece& piece : s.Pieces) {
        std::uint32_t& at = s.DrawStart[piece.Draw];
        for (std::uint32_t k = piece.First; k < piece.End; ++k) {
            const sf::Vertex* triangle = &picture[s.Kept[k]];
            s.Sent[at++] = triangle[0];
            s.Sent[at++] = triangle[1];
            s.Sent[at++] = triangle[2];
        }
    }
    // Each start has moved on to the next draw's.
    std::uint32_t from = 0;
    for (std::size_t d = 0; d < s.DrawOpaque.size(); ++d) {
        std::uint32_t to = s.DrawStart[d];
        target.draw(s.Sent.data() + from, to - from, sf::Triangles,
                    sf::RenderStates(s.DrawOpaque[d] ? sf::BlendNone : blended));
        from = to;
    }
}

/// The light's triangles the view can show, added onto the picture in one draw.
void DrawLight(sf::RenderTarget& target, const std::vector<sf::Vertex>& light, const sf::View& view) {
    RunScratch& s = TheRunScratch();
    const sf::Transform& toClip = view.getTransform();
    sf::Vector2u size = target.getSize();
    float cullX = 1.0f + 4.0f / static_cast<float>(std::max(size.x, 1u));
    float cullY = 1.0f + 4.0f / static_cast<float>(std::max(size.y, 1u));
    std::size_t end = light.size() - light.size() % 3;
    s.Sent.clear();
    for (std::size_t t = 0; t < end; t += 3) {
        sf::Vector2f a = toClip.transformPoint(light[t].position);
        sf::Vector2f b = toClip.transformPoint(light[t + 1].position);
        sf::Vector2f c = toClip.transformPoint(light[t + 2].position);
        if (std::min({a.x, b.x, c.x}) > cullX || std::max({a.x, b.x, c.x}) < -cullX ||
            std::min({a.y, b.y, c.y}) > cullY || std::max({a.y, b.y, c.y}) < -cullY) {
            continue;
        }
        s.Sent.insert(s.Sent.end(), light.begin() + static_cast<std::ptrdiff_t>(t),
                      light.begin() + static_cast<std::ptrdiff_t>(t + 3));
    }
    if (!s.Sent.empty()) {
        target.draw(s.Sent.data(), s.Sent.size(), sf::Triangles, sf::RenderStates(sf::BlendAdd));
    }
}

} // namespace

std::size_t CanvasAfterCoveringQuad(const std::vector<DrawVertex>& canvas, const sf::View& view) {
    return AfterCoveringQuad(canvas, view);
}

void DrawWorldTriangles(sf::RenderTarget& target, const std::vector<sf::Vertex>& picture, std::size_t first,
                        const sf::View& view) {
    DrawInRuns(target, picture, first, view, sf::BlendAlpha);
}

sf::View MakeView(const ViewPose& pose, glm::ivec2 size) {
    float height = pose.ShownHeight();
    float aspect = size.y > 0 ? static_cast<float>(size.x) / static_cast<float>(size.y) : 1.0f;
    // The picture's plane is (x, −z): +z is up the screen before the view turns. Turning the
    // view by the heading brings the heading's direction to the top.
    sf::View view({pose.Focus.x, -pose.Focus.y}, {height * aspect, height});
    view.setRotation(pose.Heading);
    return view;
}

void DrawCanvasOnto(sf::RenderTarget& target, const DrawList& canvas, const ViewPose& pose,
                    std::optional<sf::Color> clearFirst) {
    sf::Vector2u size = target.getSize();
    sf::View view = MakeView(pose, {static_cast<int>(size.x), static_cast<int>(size.y)});
    target.setView(view);
    const auto& picture = ToSfml(canvas.Vertices());
    std::size_t first = AfterCoveringQuad(picture, view);
    if (first > 0) {
        // The same pixels as drawing everything up to the opaque quad and the quad over it, for
        // the cost of a clear; a clear asked for first would only be covered.
        target.clear(picture[first - 1].color);
    } else if (clearFirst) {
        target.clear(*clearFirst);
    }
    if (!picture.empty()) {
        DrawInRuns(target, picture, first, view, sf::BlendAlpha);
    }
    if (!canvas.LightVertices().empty()) {
        DrawLight(target, ToSfml(canvas.LightVertices()), view);
    }
}

void DrawCanvas(sf::RenderTexture& target, const DrawList& canvas, const ViewPose& pose) {
    DrawCanvasOnto(target, canvas, pose);
    target.display();
}

void DrawCanvas(SfmlRenderDevice& device, DeviceImageId image, const DrawList& canvas, const ViewPose& pose) {
    if (sf::RenderTexture* target = device.DrawTarget(image)) {
        DrawCanvas(*target, canvas, pose);
    }
}

} // namespace Engine::Sfml
