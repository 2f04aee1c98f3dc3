/*
 * Paints a draw list once into an offscreen texture, then puts that texture into later pictures as
 * a single sprite. Build records the world area and pixel size along with the texture, and
 * DrawInto works out the sprite's place and scale from them. The turn comes from the frame's view,
 * not the sprite. A Build that fails or a Release leaves the layer unbuilt, and DrawInto then
 * draws nothing.
 */
#include "platform/backends/sfml/SfmlStillLayer.hpp"

#include "platform/backends/sfml/SfmlDrawView.hpp"
#include "platform/backends/sfml/SfmlRenderDevice.hpp"

#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/Graphics/Sprite.hpp>
#include <SFML/Graphics/Texture.hpp>
#include <SFML/Graphics/View.hpp>

namespace Engine::Sfml {

struct StillLayer::Impl {
    std::unique_ptr<sf::RenderTexture> Texture;
    ViewPose Area;
    glm::ivec2 Size{0, 0};
    bool Built = false;
};

StillLayer::StillLayer()
    : _impl(std::make_unique<Impl>()) {}

StillLayer::~StillLayer() = default;

bool StillLayer::Build(const DrawList& list, const ViewPose& area, glm::ivec2 size) {
    Impl& l = *_impl;
    // Cleared first, so every early return leaves the layer unbuilt, even with an older texture
    // still held.
    l.Built = false;
    unsigned largest = sf::Texture::getMaximumSize();
    if (size.x < 1 || size.y < 1 || static_cast<unsigned>(size.x) > largest ||
        static_cast<unsigned>(size.y) > largest) {
        return false;
    }
    if (!l.Texture || l.Size != size) {
        l.Texture = std::make_unique<sf::RenderTexture>();
        if (!l.Texture->create(static_cast<unsigned>(size.x), static_cast<unsigned>(size.y))) {
            l.Texture.reset();
            l.Size = {0, 0};
            return false;
        }
        // Filtered: a turned view samples between the layer's pixels.
        l.Texture->setSmooth(true);
        l.Size = size;
    }
    l.Area = area;
    l.Area.Heading = 0.0f;
    l.Texture->clear(sf::Color::Transparent);
    DrawCanvas(*l.Texture, list, l.Area);
    l.Built = true;
    return true;
}

void StillLayer::DrawInto(SfmlRenderDevice& device, DeviceImageId image, const ViewPose& pose) const {
    const Impl& l = *_impl;
    sf::RenderTexture* target = device.DrawTarget(image);
    if (!l.Built || !target) {
        return;
    }
    sf::Vector2u size = target->getSize();
    target->setView(MakeView(pose, {static_cast<int>(size.x), static_cast<int>(size.y)}));
    // The layer's area in the picture plane (x, −z), metres.
    float height = l.Area.ViewHeight;
    // With a ViewHeight of 10 and 400 × 200 pixels, the width is 20 and both scales are 0.05
    // metres per pixel.
    float width = height * static_cast<float>(l.Size.x) / static_cast<float>(l.Size.y);
    sf::Sprite sprite(l.Texture->getTexture());
    // The sprite's top left corner, with z negated: a 20 × 10 area focused on (3, 4) starts at
    // (-7, -9).
    sprite.setPosition(l.Area.Focus.x - width * 0.5f, -l.Area.Focus.y - height * 0.5f);
    sprite.setScale(width / static_cast<float>(l.Size.x), height / static_cast<float>(l.Size.y));
    target->draw(sprite, sf::RenderStates(sf::BlendNone));
    target->display();
}

void StillLayer::Release() {
    _impl->Texture.reset();
    _impl->Size = {0, 0};
    _impl->Built = false;
}

bool StillLayer::IsBuilt() const {
    return _impl->Built;
}

} // namespace Engine::Sfml
