/*
 * Draws a list's batches in order, then its light, through one shared vertex buffer. Each draw
 * sets a view that maps the list's coordinates onto the target, copies the vertices into the
 * buffer, and takes each batch's texture from a cache of uploaded pixel buffers or from the
 * callback for device images. Textured batches go out as one draw, untextured ones split into
 * opaque and blended runs. The light reuses the buffer, so it can only follow the last batch.
 */
#include "platform/backends/sfml/SfmlDrawList.hpp"

#include "platform/render/PixelBuffer.hpp"

#include <SFML/Graphics/RenderTarget.hpp>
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

struct CachedTexture {
    sf::Texture Texture;
    // The source version last uploaded. It is compared for inequality, so any change uploads
    // again, not just a higher number.
    uint64_t Version = 0;
};

bool Opaque(const sf::Vertex* triangle) {
    return triangle[0].color.a == 255 && triangle[1].color.a == 255 && triangle[2].color.a == 255;
}

/// Untextured triangles in their order, each run of opaque ones with blending off: the same
/// pixels as blending them, alpha too, for less work in a software renderer.
void DrawInRuns(sf::RenderTarget& target, const sf::Vertex* vertices, std::size_t count) {
    // Corners left over from an incomplete triangle are dropped: a count of 8 draws 6.
    std::size_t end = count - count % 3;
    std::size_t first = 0;
    while (first < end) {
        bool opaque = Opaque(vertices + first);
        std::size_t last = first + 3;
        // The run ends where the opacity changes, which keeps the painting order: opaque, opaque,
        // blended, opaque gives draws of 6, 3 and 3 corners.
        while (last < end && Opaque(vertices + last) == opaque) {
            last += 3;
        }
        target.draw(vertices + first, last - first, sf::Triangles,
                    sf::RenderStates(opaque ? sf::BlendNone : sf::BlendAlpha));
        first = last;
    }
}

/// Whether each triangle of the batch shows its texels one to one on whole pixels, only moved by
/// whole pixels (a glyph of text, an icon at its size): nearest sampling then gives the very
/// pixels filtering would, for less work.
bool WholeTexels(const std::vector<DrawVertex>& vertices, const DrawBatch& batch) {
    std::size_t end = std::min<std::size_t>(batch.First + batch.Count - batch.Count % 3, vertices.size());
    for (std::size_t i = batch.First; i < end; i += 3) {
        // The shift is taken per triangle, so glyphs of one batch may each move by their own
        // amount. A corner at (40, 12) with texel (8, 4) gives (32, 8), which the other two
        // corners must match. A corner at 40.5 with texel 8.5 keeps the shift but fails the
        // whole-number test.
        glm::vec2 shift = vertices[i].Position - vertices[i].Uv;
        for (std::size_t k = i; k < i + 3; ++k) {
            const DrawVertex& v = vertices[k];
            if (v.Position - v.Uv != shift || std::floor(v.Position.x) != v.Position.x ||
                std::floor(v.Position.y) != v.Position.y || std::floor(v.Uv.x) != v.Uv.x ||
                std::floor(v.Uv.y) != v.Uv.y) {
                return false;
            }
        }
    }
    return true;
}

} // namespace

struct ListPainter::Impl {
    ImageTextures Images;
    // Keyed by the source's id. Map entries don't move when others are added, so a pointer to a
    // cached texture outlasts later insertions.
    std::map<uint64_t, CachedTexture> Textures;
    std::vector<sf::Vertex> Buffer;

    // A CPU source wins over a device image; null makes the caller draw the batch untextured.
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
                    // Glyphs drawn on whole pixels sample their texels exactly; a turned icon
                    // (the loading spinner) is filtered instead of stepping.
                    cached.Texture.setSmooth(true);
                }
                // This overwrites the whole texture, so the size has to match the pixels before it
                // runs.
                cached.Texture.update(reinterpret_cast<const sf::Uint8*>(pixels.Pixels.data()));
                cached.Version = texture.Source->Version();
            }
            return &cached.Texture;
        }
        // An empty callback is allowed: calling it would throw, so it is tested first.
        if (texture.Image != NO_DEVICE_IMAGE && Images) {
            return Images(texture.Image);
        }
        return nullptr;
    }
};

ListPainter::ListPainter(ImageTextures images)
    : _impl(std::make_unique<Impl>()) {
    _impl->Images = std::move(images);
}

// Defined here because the unique pointer needs the complete `Impl` to delete it.
ListPainter::~ListPainter() = default;

void ListPainter::Draw(sf::RenderTarget& target, const DrawList& list, glm::uvec2 space) {
    Draw(target, list, space, 0, list.Batches().size(), true);
}

void ListPainter::Draw(sf::RenderTarget& target, const DrawList& list, glm::uvec2 space, std::size_t first,
                       std::size_t end, bool light) {
    sf::Vector2u size = target.getSize();
    Draw(target, list, space, first, end, light, {size.x, size.y}, {0, 0});
}

void ListPainter::Draw(sf::RenderTarget& target, const DrawList& list, glm::uvec2 space, std::size_t first,
                       std::size_t end, bool light, glm::uvec2 whole, glm::ivec2 origin) {
    Impl& p = *_impl;
    // Returning on an empty space also guards the divisions by it below.
    if ((list.Vertices().empty() && list.LightVertices().empty()) || space.x == 0 || space.y == 0) {
        return;
    }
    sf::Vector2u size = target.getSize();
    float sx = static_cast<float>(whole.x) / static_cast<float>(space.x);
    float sy = static_cast<float>(whole.y) / static_cast<float>(space.y);
    // The view is the target's part of the picture in list units. With a whole of 200 pixels over
    // a space of 100, the scale is 2, so a target 50 wide at origin 100 shows 25 units from 50 on.
    target.setView(
        sf::View(sf::FloatRect(static_cast<float>(origin.x) / sx, static_cast<float>(origin.y) / sy,
                               static_cast<float>(size.x) / sx, static_cast<float>(size.y) / sy)));
    const auto& vertices = list.Vertices();
    p.Buffer.resize(vertices.size());
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        const DrawVertex& v = vertices[i];
        p.Buffer[i] =
            sf::Vertex({v.Position.x, v.Position.y}, sf::Color(v.R, v.G, v.B, v.A), {v.Uv.x, v.Uv.y});
    }
    // An `end` past the last batch is cut back; an empty range can still draw the light.
    end = std::min(end, list.Batches().size());
    for (std::size_t index = first; index < end; ++index) {
        const DrawBatch& batch = list.Batches()[index];
        if (batch.Count == 0) {
            continue;
        }
        sf::RenderStates states(sf::BlendAlpha);
        states.texture = p.TextureOf(batch.Texture);
        // Edges round outward so a partly covered pixel stays inside: at scale 1.5, X 3 and width
        // 5 run from 4.5 to 12, giving x 4 and w 8. The origin comes off after rounding, so parts
        // of one picture agree on the edge.
        if (batch.Clipped) {
            // GL counts scissor rows from the bottom of the target.
            int x = static_cast<int>(std::floor(batch.Clip.X * sx));
            int y = static_cast<int>(std::floor(batch.Clip.Y * sy));
            int w = static_cast<int>(std::ceil((batch.Clip.X + batch.Clip.Width) * sx)) - x;
            int h = static_cast<int>(std::ceil((batch.Clip.Y + batch.Clip.Height) * sy)) - y;
            x -= origin.x;
            y -= origin.y;
            // The scissor calls act on the current GL context, so the target's must be active
            // first.
            if (!target.setActive(true)) {
                continue;
            }
            glEnable(GL_SCISSOR_TEST);
            // In a target 100 high, y 10 and h 20 give a bottom row of 70. Negative sizes are a GL
            // error, hence the clamp to 0.
            glScissor(x, static_cast<int>(size.y) - (y + h), std::max(w, 0), std::max(h, 0));
        }
        if (states.texture) {
            // Texels meet pixels only at scale 1; the origin is whole pixels, so it keeps them
            // aligned. Device images are excluded because they aren't in the cache.
            bool nearest = batch.Texture.Source && sx == 1.0f && sy == 1.0f && WholeTexels(vertices, batch);
            sf::Texture* own = nearest ? &p.Textures[batch.Texture.Source->Id()].Texture : nullptr;
            if (own) {
                own->setSmooth(false);
            }
            target.draw(p.Buffer.data() + batch.First, batch.Count, sf::Triangles, states);
            if (own) {
                // Filtering is the cached texture's resting state, which a later turned or scaled
                // batch relies on.
                own->setSmooth(true);
            }
        } else {
            DrawInRuns(target, p.Buffer.data() + batch.First, batch.Count);
        }
        if (batch.Clipped) {
            // Left on, the scissor would also cut later unclipped batches and the light.
            glDisable(GL_SCISSOR_TEST);
        }
    }
    if (light && !list.LightVertices().empty()) {
        const auto& added = list.LightVertices();
        p.Buffer.resize(added.size());
        for (std::size_t i = 0; i < added.size(); ++i) {
            const DrawVertex& v = added[i];
            p.Buffer[i] = sf::Vertex({v.Position.x, v.Position.y}, sf::Color(v.R, v.G, v.B, v.A));
        }
        target.draw(p.Buffer.data(), p.Buffer.size(), sf::Triangles, sf::RenderStates(sf::BlendAdd));
    }
}

} // namespace Engine::Sfml
