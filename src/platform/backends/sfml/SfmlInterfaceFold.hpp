#pragma once

// For the backend's own .cpp files only: the interface's first shades drawn with the world.

#include "platform/render/DrawList.hpp"
#include "platform/render/ViewPose.hpp"

#include <SFML/Graphics/Color.hpp>
#include <glm/vec2.hpp>

#include <cstddef>
#include <vector>

namespace sf {
class RenderTarget;
} // namespace sf

namespace Engine::Sfml {

/// A flat rectangle of one colour laid over whole pixels, `X0` .. `X1` − 1 by `Y0` .. `Y1` − 1,
/// at `Alpha` (0 .. 1): over each of those pixels it turns a colour c into c × (1 − Alpha) +
/// colour × Alpha, and leaves every other pixel as it is.
struct ShadeRect {
    int X0 = 0;
    int Y0 = 0;
    int X1 = 0;
    int Y1 = 0;
    /// The colour, 0 .. 255 a channel.
    float R = 0.0f;
    float G = 0.0f;
    float B = 0.0f;
    float Alpha = 0.0f;
};

/// The interface's first shapes when they are such rectangles (the menu's shade over the
/// world and its darker side, a popup's shade). Their change of colour commutes with alpha
/// blending, so applying it to every colour of the world (its clear, its triangles, its light
/// scaled down the same) gives the pixels that drawing the world and then the rectangles gives,
/// but for a level of rounding, without blending them over the screen: one full-screen blend
/// less per shade.
struct ShadeFold {
    std::vector<ShadeRect> Rects;
    /// How many of the interface's first vertices the rectangles are.
    std::size_t Vertices = 0;
    /// The rectangles as plain quads on their pixels, for drawing them as they are.
    DrawList Shapes;

    bool Empty() const { return Rects.empty(); }
};

/// The run of flat rectangles on whole pixels (plain, or with the list's one-pixel feathered
/// edge centred on pixel centres) the interface `ui` begins with, in its first batch when that
/// is untextured and unclipped, for a picture of `size` pixels that the list spans one to one.
/// Empty when it begins otherwise, or when a shade over the whole screen follows later (a popup's).
ShadeFold FindShadeFold(const DrawList& ui, glm::uvec2 size);

/// Clears `target` to `background` and draws `canvas` (the ground plane, as `DrawCanvasOnto`
/// draws it through `pose`), every colour changed as `fold`'s rectangles change it where they
/// lie. A world triangle across a rectangle's edge is cut there, on the screen, so each piece
/// takes the change of its own side.
void DrawCanvasFolded(sf::RenderTarget& target, const DrawList& canvas, const ViewPose& pose,
                      sf::Color background, const ShadeFold& fold);

} // namespace Engine::Sfml
