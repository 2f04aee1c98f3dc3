#include "platform/render/ViewPose.hpp"

#include <glm/trigonometric.hpp>

#include <cmath>

namespace Engine {
namespace {

/// Pixels per metre of ground in a picture of `size` pixels.
float Scale(const ViewPose& pose, glm::ivec2 size) {
    return static_cast<float>(size.y > 0 ? size.y : 1) / pose.ShownHeight();
}

} // namespace

float ViewPose::ShownHeight() const {
    return ViewHeight > 0.0f && std::isfinite(ViewHeight) ? ViewHeight : 40.0f;
}

glm::vec2 WorldToPixel(const ViewPose& pose, glm::ivec2 size, glm::vec2 worldXZ) {
    // The heading's direction points up the screen, its right (seen from above) to the right.
    float h = glm::radians(pose.Heading);
    glm::vec2 up{std::sin(h), std::cos(h)};
    glm::vec2 right{up.y, -up.x};
    glm::vec2 d = worldXZ - pose.Focus;
    float s = Scale(pose, size);
    return {static_cast<float>(size.x) * 0.5f + (d.x * right.x + d.y * right.y) * s,
            static_cast<float>(size.y) * 0.5f - (d.x * up.x + d.y * up.y) * s};
}

glm::vec2 PixelToWorld(const ViewPose& pose, glm::ivec2 size, glm::vec2 pixel) {
    float h = glm::radians(pose.Heading);
    glm::vec2 up{std::sin(h), std::cos(h)};
    glm::vec2 right{up.y, -up.x};
    float s = Scale(pose, size);
    float across = (pixel.x - static_cast<float>(size.x) * 0.5f) / s;
    float along = (static_cast<float>(size.y) * 0.5f - pixel.y) / s;
    return pose.Focus + right * across + up * along;
}

} // namespace Engine
