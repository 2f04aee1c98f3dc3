#include "platform/backends/sfml/SfmlDraw.hpp"

#include "platform/backends/sfml/SfmlDrawView.hpp"

#include "platform/backends/sfml/SfmlRenderDevice.hpp"

#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/Graphics/Vertex.hpp>
#include <SFML/Graphics/View.hpp>

#include <cmath>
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

void DrawCanvas(SfmlRenderDevice& device, DeviceImageId image, const DrawList& canvas, const ViewPose& pose) {
    sf::RenderTexture* target = device.DrawTarget(image);
    if (!target) {
        return;
    }
    sf::Vector2u size = target->getSize();
    target->setView(MakeView(pose, {static_cast<int>(size.x), static_cast<int>(size.y)}));
    if (!canvas.Vertices().empty()) {
        const auto& picture = ToSfml(canvas.Vertices());
        target->draw(picture.data(), picture.size(), sf::Triangles, sf::RenderStates(sf::BlendAlpha));
    }
    if (!canvas.LightVertices().empty()) {
        const auto& light = ToSfml(canvas.LightVertices());
        target->draw(light.data(), light.size(), sf::Triangles, sf::RenderStates(sf::BlendAdd));
    }
    target->display();
}

} // namespace Engine::Sfml
