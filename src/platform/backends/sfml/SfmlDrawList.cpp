#include "platform/backends/sfml/SfmlDrawList.hpp"

#include "platform/engine/Log.hpp"
#include "platform/render/PixelBuffer.hpp"

#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/Graphics/Sprite.hpp>
#include <SFML/Graphics/Texture.hpp>
#include <SFML/Graphics/Vertex.hpp>
#include <SFML/Graphics/View.hpp>
#include <SFML/OpenGL.hpp>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

namespace Engine::Sfml {
namespace {

/// Samples per pixel of the interface layer.
constexpr unsigned int MULTISAMPLES = 4;

/// Laying a premultiplied layer over a picture.
const sf::BlendMode PREMULTIPLIED_OVER(sf::BlendMode::One, sf::BlendMode::OneMinusSrcAlpha,
                                       sf::BlendMode::Add, sf::BlendMode::One,
                                       sf::BlendMode::OneMinusSrcAlpha, sf::BlendMode::Add);

struct CachedTexture {
    sf::Texture Texture;
    uint64_t Version = 0;
};

} // namespace

struct ListPainter::Impl {
    ImageTextures Images;
    sf::RenderTexture Layer;
    sf::Vector2u LayerSize{0, 0};
    bool Multisampled = false;
    std::map<uint64_t, CachedTexture> Textures;
    std::vector<sf::Vertex> Buffer;
    // What the layer holds now.
    std::vector<DrawVertex> LastVertices;
    std::vector<DrawBatch> LastBatches;
    std::vector<DrawVertex> LastLight;
    std::vector<uint64_t> LastVersions;
    std::vector<uint64_t> Versions;
    uint64_t Drawn = 0;
    uint64_t Reused = 0;

    bool FitLayer(sf::Vector2u size) {
        if (size == LayerSize) {
            return true;
        }
        sf::ContextSettings settings;
        settings.antialiasingLevel = MULTISAMPLES;
        Multisampled = Layer.create(size.x, size.y, settings);
        if (!Multisampled && !Layer.create(size.x, size.y)) {
            LayerSize = {0, 0};
            return false;
        }
        LayerSize = size;
        LastVertices.clear();
        LastBatches.clear();
        return true;
    }

    const sf::Texture* TextureOf(const DrawTexture& texture) {
        if (texture.Source) {
            CachedTexture& cached = Textures[texture.Source->Id()];
            const PixelBuffer& pixels = texture.Source->Pixels();
            if (cached.Version != texture.Source->Version()) {
                sf::Vector2u size = cached.Texture.getSize();
                if (size.x != static_cast<unsigned>(pixels.Width) ||
                    size.y != static_cast<unsigned>(pixels.Height)) {
                    cached.Texture.create(static_cast<unsigned>(pixels.Width),
                                          static_cast<unsigned>(pixels.Height));
                }
                cached.Texture.update(reinterpret_cast<const sf::Uint8*>(pixels.Pixels.data()));
                cached.Version = texture.Source->Version();
            }
            return &cached.Texture;
        }
        if (texture.Image != NO_DEVICE_IMAGE && Images) {
            return Images(texture.Image);
        }
        return nullptr;
    }

    bool Unchanged(const DrawList& list) {
        Versions.clear();
        for (const DrawBatch& b : list.Batches()) {
            Versions.push_back(b.Texture.Source ? b.Texture.Source->Version() : 0);
        }
        return list.Vertices() == LastVertices && list.Batches() == LastBatches &&
               list.LightVertices() == LastLight && Versions == LastVersions &&
               // A device image's contents can change under the same id: never reuse those.
               std::none_of(list.Batches().begin(), list.Batches().end(),
                            [](const DrawBatch& b) { return b.Texture.Image != NO_DEVICE_IMAGE; });
    }

    void Render(const DrawList& list) {
        Layer.setView(sf::View(
            sf::FloatRect(0.0f, 0.0f, static_cast<float>(LayerSize.x), static_cast<float>(LayerSize.y))));
        Layer.clear(sf::Color::Transparent);
        const auto& vertices = list.Vertices();
        Buffer.resize(vertices.size());
        for (std::size_t i = 0; i < vertices.size(); ++i) {
            const DrawVertex& v = vertices[i];
            Buffer[i] =
                sf::Vertex({v.Position.x, v.Position.y}, sf::Color(v.R, v.G, v.B, v.A), {v.Uv.x, v.Uv.y});
        }
        for (const DrawBatch& batch : list.Batches()) {
            if (batch.Count == 0) {
                continue;
            }
            sf::RenderStates states(sf::BlendAlpha);
            states.texture = TextureOf(batch.Texture);
            if (batch.Clipped) {
                // GL counts scissor rows from the bottom of the target.
                int x = static_cast<int>(std::floor(batch.Clip.X));
                int y = static_cast<int>(std::floor(batch.Clip.Y));
                int w = static_cast<int>(std::ceil(batch.Clip.X + batch.Clip.Width)) - x;
                int h = static_cast<int>(std::ceil(batch.Clip.Y + batch.Clip.Height)) - y;
                if (!Layer.setActive(true)) {
                    continue;
                }
                glEnable(GL_SCISSOR_TEST);
                glScissor(x, static_cast<int>(LayerSize.y) - (y + h), std::max(w, 0), std::max(h, 0));
            }
            Layer.draw(Buffer.data() + batch.First, batch.Count, sf::Triangles, states);
            if (batch.Clipped) {
                glDisable(GL_SCISSOR_TEST);
            }
        }
        if (!list.LightVertices().empty()) {
            const auto& light = list.LightVertices();
            Buffer.resize(light.size());
            for (std::size_t i = 0; i < light.size(); ++i) {
                const DrawVertex& v = light[i];
                Buffer[i] = sf::Vertex({v.Position.x, v.Position.y}, sf::Color(v.R, v.G, v.B, v.A));
            }
            Layer.draw(Buffer.data(), Buffer.size(), sf::Triangles, sf::RenderStates(sf::BlendAdd));
        }
        Layer.display();
        LastVertices = list.Vertices();
        LastBatches = list.Batches();
        LastLight = list.LightVertices();
        LastVersions = Versions;
    }
};

ListPainter::ListPainter(ImageTextures images)
    : _impl(std::make_unique<Impl>()) {
    _impl->Images = std::move(images);
}

ListPainter::~ListPainter() = default;

void ListPainter::Draw(sf::RenderTexture& target, const DrawList& list) {
    Impl& p = *_impl;
    if (list.Vertices().empty() && list.LightVertices().empty()) {
        return;
    }
    if (!p.FitLayer(target.getSize())) {
        Log::Error("The interface layer could not be made: the interface is not drawn");
        return;
    }
    if (p.Unchanged(list)) {
        ++p.Reused;
    } else {
        p.Render(list);
        ++p.Drawn;
    }
    sf::Vector2u size = target.getSize();
    target.setView(
        sf::View(sf::FloatRect(0.0f, 0.0f, static_cast<float>(size.x), static_cast<float>(size.y))));
    target.draw(sf::Sprite(p.Layer.getTexture()), sf::RenderStates(PREMULTIPLIED_OVER));
    target.display();
}

bool ListPainter::Multisampled() const {
    return _impl->Multisampled;
}

uint64_t ListPainter::LayersDrawn() const {
    return _impl->Drawn;
}

uint64_t ListPainter::LayersReused() const {
    return _impl->Reused;
}

} // namespace Engine::Sfml
