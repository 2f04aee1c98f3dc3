/*
 * The fallback interface drawing: a list with vertices in either of its two layers goes straight
 * to `Draw`.
 */
#include "platform/render/IRenderDevice.hpp"

#include "platform/render/DrawList.hpp"

namespace Engine {

void IRenderDevice::DrawInterface(DeviceImageId image, const DrawList& list) {
    if (!list.Vertices().empty() || !list.LightVertices().empty()) {
        Draw(image, list);
    }
}

} // namespace Engine
