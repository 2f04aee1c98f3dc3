#include "platform/backends/sfml/SfmlDraw.hpp"

#include "platform/backends/sfml/SfmlDrawView.hpp"

#include "platform/backends/sfml/SfmlRenderDevice.hpp"

#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/Graphics/Vertex.hpp>
#include <SFML/Graphics/View.hpp>

#include <cmath>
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

bool InTriangle(sf::Vector2f p, const sf::Vertex* t) {
    float d1 = Cross(t[0].position, t[1].position, p);
    float d2 = Cross(t[1].position, t[2].position, p);
    float d3 = Cross(t[2].position, t[0].position, p);
    return (d1 >= 0.0f && d2 >= 0.0f && d3 >= 0.0f) || (d1 <= 0.0f && d2 <= 0.0f && d3 <= 0.0f);
}

/// 6 when the list begins with two opaque triangles of one colour that together cover the whole
/// of what `view` shows (a background), else 0.
std::size_t CoveringQuad(const std::vector<sf::Vertex>& picture, const sf::View& view) {
    constexpr std::size_t QUAD = 6;
    if (picture.size() < QUAD) {
        return 0;
    }
    for (std::size_t i = 0; i < QUAD; ++i) {
        if (picture[i].color != picture[0].color) {
            return 0;
        }
    }
    if (picture[0].color.a != 255) {
        return 0;
    }
    // The view's corners, in the picture plane, a little beyond them so edges are covered too.
    const sf::Transform& toPlane = view.getInverseTransform();
    for (float x : {-1.01f, 1.01f}) {
        for (float y : {-1.01f, 1.01f}) {
            sf::Vector2f corner = toPlane.transformPoint(x, y);
            if (!InTriangle(corner, picture.data()) && !InTriangle(corner, picture.data() + 3)) {
                return 0;
            }
        }
    }
    return QUAD;
}

bool Opaque(const sf::Vertex* triangle) {
    return triangle[0].color.a == 255 && triangle[1].color.a == 255 && triangle[2].color.a == 255;
}

/// Draws the triangles from `first` on in their order, each run of opaque ones with blending off:
/// the same pixels as blending them (an opaque colour replaces what is under it, alpha too), for
/// less work in a software renderer, which can also drop what an opaque run hides.
void DrawInRuns(sf::RenderTarget& target, const std::vector<sf::Vertex>& picture, std::size_t first) {
    std::size_t end = picture.size() - picture.size() % 3;
    while (first < end) {
        bool opaque = Opaque(&picture[first]);
        std::size_t last = first + 3;
        while (last < end && Opaque(&picture[last]) == opaque) {
            last += 3;
        }
        target.draw(picture.data() + first, last - first, sf::Triangles,
                    sf::RenderStates(opaque ? sf::BlendNone : sf::BlendAlpha));
        first = last;
    }
}

} // namespace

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
    std::size_t first = CoveringQuad(picture, view);
    if (first > 0) {
        // The same pixels as blending the opaque quad over all of them, for the cost of a clear;
        // a clear asked for first would only be covered.
        target.clear(picture.front().color);
    } else if (clearFirst) {
        target.clear(*clearFirst);
    }
    if (!picture.empty()) {
        DrawInRuns(target, picture, first);
    }
    if (!canvas.LightVertices().empty()) {
        const auto& light = ToSfml(canvas.LightVertices());
        target.draw(light.data(), light.size(), sf::Triangles, sf::RenderStates(sf::BlendAdd));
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
