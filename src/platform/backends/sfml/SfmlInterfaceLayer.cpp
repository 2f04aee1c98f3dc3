#include "platform/backends/sfml/SfmlInterfaceLayer.hpp"

#include "platform/backends/sfml/SfmlDrawList.hpp"

#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/Graphics/Vertex.hpp>
#include <SFML/Graphics/View.hpp>
#include <SFML/OpenGL.hpp>

#include <algorithm>
#include <cmath>
#include <vector>

namespace Engine::Sfml {
namespace {

/// The side of the squares, in target pixels, a layer is laid over: those its triangles touch.
constexpr int LAYER_TILE = 16;
/// More runs of batches between shown images than this and the interface is drawn straight:
/// each layer costs a picture's memory.
constexpr std::size_t MOST_LAYERS = 3;

/// Premultiplied colour over what is there: a layer drawn over transparency with the usual
/// blending holds its colours premultiplied, so laying it this way gives what drawing its
/// triangles over the same pixels gives, alpha too.
const sf::BlendMode PREMULTIPLIED_OVER(sf::BlendMode::One, sf::BlendMode::OneMinusSrcAlpha,
                                       sf::BlendMode::Add, sf::BlendMode::One,
                                       sf::BlendMode::OneMinusSrcAlpha, sf::BlendMode::Add);

bool ShowsDeviceImage(const DrawBatch& batch) {
    return batch.Texture.Image != NO_DEVICE_IMAGE;
}

/// Marks the tiles that the batches `first` .. `end` − 1 can touch, each triangle by its bounds
/// (and its batch's clip), a pixel wider for the rasteriser's rounding.
void MarkTouchedTiles(const DrawList& list, std::size_t first, std::size_t end, glm::vec2 scale, int columns,
                      int rows, std::vector<char>& touched) {
    const auto& vertices = list.Vertices();
    for (std::size_t b = first; b < end; ++b) {
        const DrawBatch& batch = list.Batches()[b];
        float clipMinX = -1e9f;
        float clipMinY = -1e9f;
        float clipMaxX = 1e9f;
        float clipMaxY = 1e9f;
        if (batch.Clipped) {
            clipMinX = std::floor(batch.Clip.X * scale.x);
            clipMinY = std::floor(batch.Clip.Y * scale.y);
            clipMaxX = std::ceil((batch.Clip.X + batch.Clip.Width) * scale.x);
            clipMaxY = std::ceil((batch.Clip.Y + batch.Clip.Height) * scale.y);
        }
        std::size_t last =
            std::min<std::size_t>(batch.First + batch.Count - batch.Count % 3, vertices.size());
        for (std::size_t i = batch.First; i + 3 <= last; i += 3) {
            float minX =
                std::min({vertices[i].Position.x, vertices[i + 1].Position.x, vertices[i + 2].Position.x});
            float maxX =
                std::max({vertices[i].Position.x, vertices[i + 1].Position.x, vertices[i + 2].Position.x});
            float minY =
                std::min({vertices[i].Position.y, vertices[i + 1].Position.y, vertices[i + 2].Position.y});
            float maxY =
                std::max({vertices[i].Position.y, vertices[i + 1].Position.y, vertices[i + 2].Position.y});
            if (maxX * scale.x <= -1.0f || maxY * scale.y <= -1.0f ||
                minX * scale.x >= static_cast<float>(columns * LAYER_TILE) + 1.0f ||
                minY * scale.y >= static_cast<float>(rows * LAYER_TILE) + 1.0f) {
                continue;
            }
            minX = std::max(minX * scale.x - 1.0f, clipMinX);
            maxX = std::min(maxX * scale.x + 1.0f, clipMaxX);
            minY = std::max(minY * scale.y - 1.0f, clipMinY);
            maxY = std::min(maxY * scale.y + 1.0f, clipMaxY);
            if (!(minX < maxX && minY < maxY)) {
                continue;
            }
            int x0 = std::clamp(static_cast<int>(std::floor(minX)) / LAYER_TILE, 0, columns - 1);
            int x1 = std::clamp(static_cast<int>(std::ceil(maxX)) / LAYER_TILE, 0, columns - 1);
            int y0 = std::clamp(static_cast<int>(std::floor(minY)) / LAYER_TILE, 0, rows - 1);
            int y1 = std::clamp(static_cast<int>(std::ceil(maxY)) / LAYER_TILE, 0, rows - 1);
            for (int y = y0; y <= y1; ++y) {
                std::fill(touched.begin() + y * columns + x0, touched.begin() + y * columns + x1 + 1,
                          char{1});
            }
        }
    }
}

/// What a tile of a layer is laid as: nothing (transparent), one colour all over, or its pixels
/// (opaque all over, or not).
struct TileLook {
    enum Kind : std::uint8_t { Nothing, Flat, Pixels, OpaquePixels } What = Nothing;
    sf::Color Colour;

    friend bool operator==(const TileLook&, const TileLook&) = default;
};

/// Each touched tile looked at in `picture`, which holds the part of the whole picture (of
/// `whole` pixels) from `origin` on: one colour all over, else its pixels. Read back a row of
/// tiles at a time, so the layer's pixels are never all in memory twice.
std::vector<TileLook> LookOfTiles(sf::RenderTexture& picture, sf::Vector2u whole, glm::ivec2 origin,
                                  const std::vector<char>& touched, int columns, int rows) {
    std::vector<TileLook> looks(touched.size());
    sf::Vector2u size = picture.getSize();
    if (!picture.setActive(true)) {
        std::fill(looks.begin(), looks.end(), TileLook{TileLook::Pixels, sf::Color::White});
        return looks;
    }
    std::vector<sf::Uint8> strip(static_cast<std::size_t>(size.x) * LAYER_TILE * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    for (int ty = 0; ty < rows; ++ty) {
        auto rowBegin = touched.begin() + ty * columns;
        if (std::find(rowBegin, rowBegin + columns, char{1}) == rowBegin + columns) {
            continue;
        }
        unsigned wholeY = static_cast<unsigned>(ty * LAYER_TILE);
        unsigned height = std::min(wholeY + LAYER_TILE, whole.y) - wholeY;
        unsigned y0 = wholeY - static_cast<unsigned>(origin.y);
        // The target's rows count from its bottom: these are the picture's rows y0 .. y0 + height,
        // read bottom first.
        glReadPixels(0, static_cast<GLint>(size.y - y0 - height), static_cast<GLsizei>(size.x),
                     static_cast<GLsizei>(height), GL_RGBA, GL_UNSIGNED_BYTE, strip.data());
        for (int tx = 0; tx < columns; ++tx) {
            std::size_t tile = static_cast<std::size_t>(ty * columns + tx);
            if (!touched[tile]) {
                continue;
            }
            unsigned wholeX = static_cast<unsigned>(tx * LAYER_TILE);
            unsigned width = std::min(wholeX + LAYER_TILE, whole.x) - wholeX;
            unsigned x0 = wholeX - static_cast<unsigned>(origin.x);
            const sf::Uint8* first = strip.data() + 4 * x0;
            bool flat = true;
            bool opaque = true;
            for (unsigned y = 0; y < height && opaque; ++y) {
                const sf::Uint8* row = strip.data() + 4 * (static_cast<std::size_t>(y) * size.x + x0);
                for (unsigned x = 0; x < width && opaque; ++x) {
                    opaque = row[4 * x + 3] == 255;
                }
            }
            for (unsigned y = 0; y < height && flat; ++y) {
                flat = std::equal(first, first + 4, first + 4 * (static_cast<std::size_t>(y) * size.x));
                const sf::Uint8* row = strip.data() + 4 * (static_cast<std::size_t>(y) * size.x + x0);
                for (unsigned x = 1; x < width && flat; ++x) {
                    flat = std::equal(row, row + 4, row + 4 * x);
                }
            }
            if (!flat) {
                looks[tile].What = opaque ? TileLook::OpaquePixels : TileLook::Pixels;
            } else if (first[3] != 0) {
                looks[tile] = {TileLook::Flat, sf::Color(first[0], first[1], first[2], first[3])};
            }
        }
    }
    return looks;
}

/// Triangles over a layer's tiles, in target pixels, texture coordinates the same: those laid
/// with its pixels (opaque all over, which replace what is under them, or not), those of one
/// translucent colour and those of one opaque colour.
struct LayerCover {
    std::vector<sf::Vertex> OpaquePixels;
    std::vector<sf::Vertex> Pixels;
    std::vector<sf::Vertex> Translucent;
    std::vector<sf::Vertex> Opaque;
};

/// The tiles as few rectangles: runs of one look along each row, joined with the same run of
/// the rows below.
LayerCover CoverOf(const std::vector<TileLook>& looks, int columns, int rows, sf::Vector2u size,
                   glm::ivec2 origin) {
    struct Rect {
        int X0, X1, Y0, Y1;
        TileLook Look;
    };
    std::vector<Rect> rects;
    std::vector<std::size_t> open;
    for (int y = 0; y < rows; ++y) {
        std::vector<std::size_t> next;
        for (int x = 0; x < columns;) {
            const TileLook& look = looks[static_cast<std::size_t>(y * columns + x)];
            if (look.What == TileLook::Nothing) {
                ++x;
                continue;
            }
            int start = x;
            while (x < columns && looks[static_cast<std::size_t>(y * columns + x)] == look) {
                ++x;
            }
            auto same = std::find_if(open.begin(), open.end(), [&](std::size_t r) {
                return rects[r].X0 == start && rects[r].X1 == x && rects[r].Look == look;
            });
            if (same != open.end()) {
                rects[*same].Y1 = y + 1;
                next.push_back(*same);
            } else {
                rects.push_back({start, x, y, y + 1, look});
                next.push_back(rects.size() - 1);
            }
        }
        open = std::move(next);
    }
    LayerCover cover;
    for (const Rect& r : rects) {
        float x0 = static_cast<float>(r.X0 * LAYER_TILE);
        float y0 = static_cast<float>(r.Y0 * LAYER_TILE);
        float x1 = static_cast<float>(std::min<unsigned>(static_cast<unsigned>(r.X1 * LAYER_TILE), size.x));
        float y1 = static_cast<float>(std::min<unsigned>(static_cast<unsigned>(r.Y1 * LAYER_TILE), size.y));
        sf::Color colour = r.Look.What == TileLook::Flat ? r.Look.Colour : sf::Color::White;
        bool pixels = r.Look.What == TileLook::Pixels || r.Look.What == TileLook::OpaquePixels;
        // The layer's picture begins at `origin`.
        float u0 = x0 - static_cast<float>(origin.x);
        float v0 = y0 - static_cast<float>(origin.y);
        float u1 = x1 - static_cast<float>(origin.x);
        float v1 = y1 - static_cast<float>(origin.y);
        sf::Vertex a({x0, y0}, colour, {u0, v0});
        sf::Vertex b({x1, y0}, colour, {u1, v0});
        sf::Vertex c({x1, y1}, colour, {u1, v1});
        sf::Vertex d({x0, y1}, colour, {u0, v1});
        std::vector<sf::Vertex>& into = r.Look.What == TileLook::OpaquePixels ? cover.OpaquePixels
                                        : pixels                              ? cover.Pixels
                                        : colour.a == 255                     ? cover.Opaque
                                                                              : cover.Translucent;
        into.insert(into.end(), {a, b, c, a, c, d});
    }
    return cover;
}

struct LayerRun {
    std::size_t First = 0;
    std::size_t End = 0;
    /// Drawn as it is each time (it shows a device image); else laid from `Picture`.
    bool Live = false;
    std::size_t Picture = 0;
    /// Where the run's layer is laid, and how.
    LayerCover Cover;
};

} // namespace

struct InterfaceLayer::Impl {
    /// Frames in a row the interface was offered unchanged.
    int Unchanged = 0;
    /// The pixel versions of the textures the interface's batches sample (0 for none).
    std::vector<uint64_t> Versions;
    bool Built = false;
    /// The interface, as it stands, can't be kept in layers (too many of them, no texture).
    bool Refused = false;
    sf::Vector2u BuiltSize{0, 0};
    glm::uvec2 BuiltSpace{0, 0};
    std::vector<LayerRun> Runs;
    std::vector<std::unique_ptr<sf::RenderTexture>> Pictures;
    uint64_t Builds = 0;

    bool Build(sf::Vector2u size, ListPainter& painter, const DrawList& list, glm::uvec2 space) {
        Built = false;
        Runs.clear();
        const auto& batches = list.Batches();
        for (std::size_t b = 0; b < batches.size();) {
            LayerRun run;
            run.First = b;
            run.Live = ShowsDeviceImage(batches[b]);
            while (b < batches.size() && ShowsDeviceImage(batches[b]) == run.Live) {
                ++b;
            }
            run.End = b;
            Runs.push_back(std::move(run));
        }
        std::size_t layers = 0;
        for (LayerRun& run : Runs) {
            if (!run.Live) {
                run.Picture = layers++;
            }
        }
        if (layers > MOST_LAYERS) {
            return false;
        }
        while (Pictures.size() < layers) {
            Pictures.push_back(std::make_unique<sf::RenderTexture>());
        }
        Pictures.resize(layers);
        glm::vec2 scale{static_cast<float>(size.x) / static_cast<float>(space.x),
                        static_cast<float>(size.y) / static_cast<float>(space.y)};
        int columns = static_cast<int>((size.x + LAYER_TILE - 1) / LAYER_TILE);
        int rows = static_cast<int>((size.y + LAYER_TILE - 1) / LAYER_TILE);
        for (LayerRun& run : Runs) {
            if (run.Live) {
                continue;
            }
            std::vector<char> touched(static_cast<std::size_t>(columns * rows), char{0});
            MarkTouchedTiles(list, run.First, run.End, scale, columns, rows, touched);
            // The layer's picture spans only the tiles the run touches (the HUD's few corners
            // need far less than the window).
            int left = columns;
            int top = rows;
            int right = -1;
            int bottom = -1;
            for (int y = 0; y < rows; ++y) {
                for (int x = 0; x < columns; ++x) {
                    if (touched[static_cast<std::size_t>(y * columns + x)]) {
                        left = std::min(left, x);
                        right = std::max(right, x);
                        top = std::min(top, y);
                        bottom = std::max(bottom, y);
                    }
                }
            }
            run.Cover = {};
            if (right < 0) {
                continue;
            }
            glm::ivec2 origin{left * LAYER_TILE, top * LAYER_TILE};
            sf::Vector2u span{std::min(static_cast<unsigned>((right + 1) * LAYER_TILE), size.x) -
                                  static_cast<unsigned>(origin.x),
                              std::min(static_cast<unsigned>((bottom + 1) * LAYER_TILE), size.y) -
                                  static_cast<unsigned>(origin.y)};
            sf::RenderTexture& picture = *Pictures[run.Picture];
            if (picture.getSize() != span) {
                if (!picture.create(span.x, span.y)) {
                    Pictures[run.Picture] = std::make_unique<sf::RenderTexture>();
                    return false;
                }
                picture.setSmooth(false);
            }
            picture.clear(sf::Color::Transparent);
            painter.Draw(picture, list, space, run.First, run.End, false, {size.x, size.y}, origin);
            picture.display();
            // Read back once per build, so each frame lays flat colour where the layer is one
            // colour (most of a shade) and samples its pixels only where it must.
            run.Cover = CoverOf(LookOfTiles(picture, size, origin, touched, columns, rows), columns, rows,
                                size, origin);
        }
        Built = true;
        BuiltSize = size;
        BuiltSpace = space;
        ++Builds;
        return true;
    }
};

InterfaceLayer::InterfaceLayer()
    : _impl(std::make_unique<Impl>()) {}

InterfaceLayer::~InterfaceLayer() = default;

void InterfaceLayer::Offer(const DrawList& list, bool sameTriangles) {
    Impl& l = *_impl;
    std::vector<uint64_t> versions;
    versions.reserve(list.Batches().size());
    for (const DrawBatch& batch : list.Batches()) {
        versions.push_back(batch.Texture.Source ? batch.Texture.Source->Version() : 0);
    }
    if (sameTriangles && versions == l.Versions) {
        ++l.Unchanged;
        return;
    }
    l.Versions = std::move(versions);
    l.Unchanged = 0;
    l.Built = false;
    l.Refused = false;
}

void InterfaceLayer::DrawOver(sf::RenderTarget& target, ListPainter& painter, const DrawList& list,
                              glm::uvec2 space) {
    Impl& l = *_impl;
    sf::Vector2u size = target.getSize();
    if (l.Unchanged < 1 || l.Refused || space.x == 0 || space.y == 0 || size.x == 0 || size.y == 0) {
        painter.Draw(target, list, space);
        return;
    }
    if (!l.Built || l.BuiltSize != size || l.BuiltSpace != space) {
        if (!l.Build(size, painter, list, space)) {
            l.Refused = true;
            painter.Draw(target, list, space);
            return;
        }
    }
    for (const LayerRun& run : l.Runs) {
        if (run.Live) {
            painter.Draw(target, list, space, run.First, run.End, false);
            continue;
        }
        target.setView(
            sf::View(sf::FloatRect(0.0f, 0.0f, static_cast<float>(size.x), static_cast<float>(size.y))));
        const LayerCover& cover = run.Cover;
        if (!cover.Opaque.empty()) {
            target.draw(cover.Opaque.data(), cover.Opaque.size(), sf::Triangles,
                        sf::RenderStates(sf::BlendNone));
        }
        if (!cover.OpaquePixels.empty()) {
            // No two kinds of tile overlap, so their order does not matter.
            sf::RenderStates states(sf::BlendNone);
            states.texture = &l.Pictures[run.Picture]->getTexture();
            target.draw(cover.OpaquePixels.data(), cover.OpaquePixels.size(), sf::Triangles, states);
        }
        if (!cover.Translucent.empty()) {
            target.draw(cover.Translucent.data(), cover.Translucent.size(), sf::Triangles,
                        sf::RenderStates(PREMULTIPLIED_OVER));
        }
        if (!cover.Pixels.empty()) {
            sf::RenderStates states(PREMULTIPLIED_OVER);
            states.texture = &l.Pictures[run.Picture]->getTexture();
            target.draw(cover.Pixels.data(), cover.Pixels.size(), sf::Triangles, states);
        }
    }
    if (!list.LightVertices().empty()) {
        painter.Draw(target, list, space, 0, 0, true);
    }
}

void InterfaceLayer::Release() {
    _impl->Built = false;
    _impl->Runs.clear();
    _impl->Pictures.clear();
}

uint64_t InterfaceLayer::Builds() const {
    return _impl->Builds;
}

} // namespace Engine::Sfml
