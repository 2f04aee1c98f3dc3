#pragma once

#include <glm/vec2.hpp>

namespace Engine {

/// What the top-down picture is centred on and how it is turned: the ground point at the centre
/// of the screen (world x, z in metres), where the top of the screen points (degrees about the
/// world's up axis, 0 = +z, 90 = +x), and the metres of ground from the bottom of the screen
/// to its top. A drawing backend shows a draw list of the ground plane through it.
struct ViewPose {
    glm::vec2 Focus{0.0f, 0.0f};
    float Heading = 0.0f;
    float ViewHeight = 40.0f;

    /// The view height a backend shows: `ViewHeight`, or 40 m when that is not a positive number.
    float ShownHeight() const;
};

/// Where a ground point (world x, z) lands in a picture of `size` pixels seen through `pose`:
/// pixels from the top-left corner, y downwards. The mapping every drawing backend uses.
glm::vec2 WorldToPixel(const ViewPose& pose, glm::ivec2 size, glm::vec2 worldXZ);

/// The ground point (world x, z) under a pixel of a picture of `size` seen through `pose`: the
/// inverse of `WorldToPixel`.
glm::vec2 PixelToWorld(const ViewPose& pose, glm::ivec2 size, glm::vec2 pixel);

} // namespace Engine
