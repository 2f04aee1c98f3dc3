#include "platform/backends/sfml/SfmlDraw.hpp"

#include "platform/backends/sfml/SfmlDrawView.hpp"

#include "platform/backends/sfml/SfmlRenderDevice.hpp"

#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/Graphics/Vertex.hpp>
#include <SFML/Graphics/View.hpp>

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Engine::Sfml {
namespace {

std::uint8_t Channel(float value) {
    return static_cast<std::uint8_t>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f));
}

CanvasVertex Corner(glm::vec2 position, Color color) {
    return {position, Channel(color.r), Channel(color.g), Channel(color.b), Channel(color.a)};
}

void Push(std::vector<CanvasVertex>& out, glm::vec2 a, glm::vec2 b, glm::vec2 c, Color color) {
    out.push_back(Corner(a, color));
    out.push_back(Corner(b, color));
    out.push_back(Corner(c, color));
}

glm::vec2 Perpendicular(glm::vec2 v) {
    return {-v.y, v.x};
}

/// Canvas corners as SFML vertices in the picture plane (x, −z), in a buffer kept between frames.
const std::vector<sf::Vertex>& ToSfml(const std::vector<CanvasVertex>& corners) {
    static std::vector<sf::Vertex> buffer;
    buffer.resize(corners.size());
    for (std::size_t i = 0; i < corners.size(); ++i) {
        const CanvasVertex& c = corners[i];
        buffer[i].position = {c.Position.x, -c.Position.y};
        buffer[i].color = sf::Color(c.R, c.G, c.B, c.A);
    }
    return buffer;
}

} // namespace

sf::View MakeView(const ViewPose& pose, glm::ivec2 size) {
    float height = pose.ViewHeight > 0.0f && std::isfinite(pose.ViewHeight) ? pose.ViewHeight : 40.0f;
    float aspect = size.y > 0 ? static_cast<float>(size.x) / static_cast<float>(size.y) : 1.0f;
    // The picture's plane is (x, −z): +z is up the screen before the view turns. Turning the
    // view by the heading brings the heading's direction to the top.
    sf::View view({pose.Focus.x, -pose.Focus.y}, {height * aspect, height});
    view.setRotation(pose.Heading);
    return view;
}

glm::vec2 WorldToPixel(const ViewPose& pose, glm::ivec2 size, glm::vec2 worldXZ) {
    sf::View view = MakeView(pose, size);
    sf::Vector2f ndc = view.getTransform().transformPoint({worldXZ.x, -worldXZ.y});
    return {(ndc.x + 1.0f) * 0.5f * static_cast<float>(size.x),
            (1.0f - ndc.y) * 0.5f * static_cast<float>(size.y)};
}

void DrawCanvas(SfmlRenderDevice& device, DeviceImageId image, const Canvas& canvas, const ViewPose& pose) {
    sf::RenderTexture* target = device.Target(image);
    if (!target) {
        return;
    }
    sf::Vector2u size = target->getSize();
    target->setView(MakeView(pose, {static_cast<int>(size.x), static_cast<int>(size.y)}));
    if (!canvas.PictureVertices().empty()) {
        const auto& picture = ToSfml(canvas.PictureVertices());
        target->draw(picture.data(), picture.size(), sf::Triangles, sf::RenderStates(sf::BlendAlpha));
    }
    if (!canvas.LightVertices().empty()) {
        const auto& light = ToSfml(canvas.LightVertices());
        target->draw(light.data(), light.size(), sf::Triangles, sf::RenderStates(sf::BlendAdd));
    }
    target->display();
}

void Canvas::Clear() {
    _picture.clear();
    _light.clear();
}

void Canvas::Triangle(glm::vec2 a, glm::vec2 b, glm::vec2 c, Color color) {
    Push(_picture, a, b, c, color);
}

void Canvas::Quad(glm::vec2 a, glm::vec2 b, glm::vec2 c, glm::vec2 d, Color color) {
    Push(_picture, a, b, c, color);
    Push(_picture, a, c, d, color);
}

void Canvas::Polygon(std::span<const glm::vec2> corners, Color color) {
    for (std::size_t i = 2; i < corners.size(); ++i) {
        Push(_picture, corners[0], corners[i - 1], corners[i], color);
    }
}

void Canvas::Ellipse(glm::vec2 centre, glm::vec2 axisA, glm::vec2 axisB, Color color, int segments) {
    if (segments < 3) {
        return;
    }
    glm::vec2 previous = centre + axisA;
    for (int i = 1; i <= segments; ++i) {
        float angle = 2.0f * std::numbers::pi_v<float> * static_cast<float>(i) / static_cast<float>(segments);
        glm::vec2 next = centre + axisA * std::cos(angle) + axisB * std::sin(angle);
        Push(_picture, centre, previous, next, color);
        previous = next;
    }
}

void Canvas::Polyline(std::span<const glm::vec2> points, float width, Color color, bool closed) {
    std::size_t n = points.size();
    if (n < 2 || !(width > 0.0f)) {
        return;
    }
    float half = width * 0.5f;
    auto direction = [&](std::size_t from, std::size_t to) {
        glm::vec2 d = points[to] - points[from];
        float length = glm::length(d);
        return length > 0.0f ? d / length : glm::vec2(0.0f, 1.0f);
    };
    // The offset of each point's two edges: mitred where two segments meet, square at open ends.
    std::vector<glm::vec2> offsets(n);
    std::vector<glm::vec2> extend(n, glm::vec2(0.0f));
    for (std::size_t i = 0; i < n; ++i) {
        bool hasBefore = closed || i > 0;
        bool hasAfter = closed || i + 1 < n;
        glm::vec2 before = hasBefore ? direction((i + n - 1) % n, i) : glm::vec2(0.0f);
        glm::vec2 after = hasAfter ? direction(i, (i + 1) % n) : glm::vec2(0.0f);
        if (hasBefore && hasAfter) {
            glm::vec2 normal = Perpendicular(before) + Perpendicular(after);
            float length = glm::length(normal);
            normal = length > 1e-6f ? normal / length : Perpendicular(before);
            float cosine = std::max(glm::dot(normal, Perpendicular(after)), 0.25f);
            offsets[i] = normal * (half / cosine);
        } else {
            glm::vec2 along = hasAfter ? after : before;
            offsets[i] = Perpendicular(along) * half;
            extend[i] = along * (hasAfter ? -half : half);
        }
    }
    std::size_t segments = closed ? n : n - 1;
    for (std::size_t s = 0; s < segments; ++s) {
        std::size_t i = s;
        std::size_t j = (s + 1) % n;
        glm::vec2 a = points[i] + extend[i];
        glm::vec2 b = points[j] + extend[j];
        Quad(a + offsets[i], b + offsets[j], b - offsets[j], a - offsets[i], color);
    }
}

void Canvas::Glow(glm::vec2 centre, float radius, Color color, float intensity, int segments) {
    if (!(radius > 0.0f) || segments < 3 || !(intensity > 0.0f)) {
        return;
    }
    float k = std::min(intensity, 1.0f);
    Color inner{color.r * k, color.g * k, color.b * k, 1.0f};
    Color rim{0.0f, 0.0f, 0.0f, 1.0f};
    glm::vec2 previous = centre + glm::vec2(radius, 0.0f);
    for (int i = 1; i <= segments; ++i) {
        float angle = 2.0f * std::numbers::pi_v<float> * static_cast<float>(i) / static_cast<float>(segments);
        glm::vec2 next = centre + radius * glm::vec2(std::cos(angle), std::sin(angle));
        _light.push_back(Corner(centre, inner));
        _light.push_back(Corner(previous, rim));
        _light.push_back(Corner(next, rim));
        previous = next;
    }
}

} // namespace Engine::Sfml
