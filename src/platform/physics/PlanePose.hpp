#pragma once

#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <cmath>

namespace Engine {

// The physics plane is the world's ground, x–z. A point of the plane is (x, z); a heading is
// the yaw about world y in radians, where a yaw of +π/2 turns +z towards +x.

/// The ground-plane point of a world position (drops y).
inline glm::vec2 ToPlane(glm::vec3 v) {
    return {v.x, v.z};
}
/// A plane point or vector back in world space at height `y`.
inline glm::vec3 FromPlane(glm::vec2 v, float y = 0.0f) {
    return {v.x, y, v.y};
}
/// The yaw of a rotation (radians): the heading of its forward axis projected onto the ground.
inline float YawOf(glm::quat rotation) {
    glm::vec3 forward = rotation * glm::vec3(0.0f, 0.0f, 1.0f);
    return std::atan2(forward.x, forward.z);
}
/// The rotation about world y by `yaw` radians.
inline glm::quat YawRotation(float yaw) {
    return glm::angleAxis(yaw, glm::vec3(0.0f, 1.0f, 0.0f));
}
/// A plane vector turned by `yaw` radians the way a yaw turns: +π/2 takes (0, 1) to (1, 0).
inline glm::vec2 RotatePlane(glm::vec2 v, float yaw) {
    float c = std::cos(yaw);
    float s = std::sin(yaw);
    return {v.x * c + v.y * s, -v.x * s + v.y * c};
}
/// The plane direction a yaw points at: (sin yaw, cos yaw).
inline glm::vec2 YawForward(float yaw) {
    return {std::sin(yaw), std::cos(yaw)};
}
/// The plane direction to the right of a yaw: (cos yaw, −sin yaw).
inline glm::vec2 YawRight(float yaw) {
    return {std::cos(yaw), -std::sin(yaw)};
}

} // namespace Engine
