#pragma once

#include "platform/render/DrawList.hpp"
#include "platform/render/IRenderDevice.hpp"

#include <glm/vec2.hpp>

namespace Engine::Sfml {

class SfmlRenderDevice;

/// What the top-down picture is centred on and how it is turned: the ground point at the centre
/// of the screen (world x, z in metres), where the top of the screen points (degrees about the
/// world's up axis, 0 = +z, 90 = +x), and the metres of ground from the bottom of the screen
/// to its top.
struct ViewPose {
    glm::vec2 Focus{0.0f, 0.0f};
    float Heading = 0.0f;
    float ViewHeight = 40.0f;
};

/// Where a ground point (world x, z) lands in a picture of `size` pixels seen through `pose`:
/// pixels from the top-left corner, y downwards. The same mapping the drawing uses.
glm::vec2 WorldToPixel(const ViewPose& pose, glm::ivec2 size, glm::vec2 worldXZ);

/// Draws a draw list of the ground plane (world metres) onto an image of the device, over what
/// it holds, as seen through `pose`: the picture triangles blended by alpha, then the light
/// added. Nothing for an unknown image.
void DrawCanvas(SfmlRenderDevice& device, DeviceImageId image, const DrawList& canvas, const ViewPose& pose);

} // namespace Engine::Sfml
