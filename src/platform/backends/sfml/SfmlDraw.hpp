#pragma once

#include "platform/render/DrawList.hpp"
#include "platform/render/IRenderDevice.hpp"
#include "platform/render/ViewPose.hpp"

namespace Engine::Sfml {

class SfmlRenderDevice;

/// Draws a draw list of the ground plane (world metres) onto an image of the device, over what
/// it holds, as seen through `pose`: the picture triangles blended by alpha, then the light
/// added. Nothing for an unknown image.
void DrawCanvas(SfmlRenderDevice& device, DeviceImageId image, const DrawList& canvas, const ViewPose& pose);

} // namespace Engine::Sfml
