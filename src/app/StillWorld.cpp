/*
 * Splits each frame's still scenery into two steps that share the chosen area and the painted draw
 * list. Paint settles which square of ground to cover and records the shapes for it; Draw then
 * compares that record with a copy of what the layer was built from, and rebuilds only on a
 * difference. Paint has to run before Draw, which works from whatever was painted last.
 */
#include "app/StillWorld.hpp"

#include "gameplay/presentation/WorldPainter.hpp"

#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

#include <algorithm>
#include <array>
#include <cmath>

namespace App {
namespace {

/// How far, in pixels, the view may travel inside the layer before it is made again: an eighth
/// of the picture's diagonal, at least 64 pixels.
float MarginFor(float diagonal) {
    // The floor of 64 applies to diagonals under 512 pixels.
    return std::max(64.0f, diagonal * 0.125f);
}

bool SamePose(const Engine::ViewPose& a, const Engine::ViewPose& b) {
    return a.Focus == b.Focus && a.Heading == b.Heading && a.ViewHeight == b.ViewHeight;
}

} // namespace

void StillWorld::Paint(Gameplay::WorldPainter& painter, Engine::World& world, const Engine::ViewPose& pose,
                       glm::ivec2 pictureSize) {
    // Written as a negated comparison so that a NaN height is caught too; zero would break the
    // divisions below. Without an area, Draw skips the layer.
    if (pictureSize.x < 1 || pictureSize.y < 1 || !(pose.ViewHeight > 0.0f) ||
        !std::isfinite(pose.ViewHeight)) {
        _painted.Clear();
        painter.PaintStill(world, pose, pictureSize, _painted);
        _hasArea = false;
        return;
    }
    float pixelsPerMetre = static_cast<float>(pictureSize.y) / pose.ViewHeight;
    float diagonal = std::hypot(static_cast<float>(pictureSize.x), static_cast<float>(pictureSize.y));
    // An 800 x 600 picture has a diagonal of 1000 and a margin of 125, so the side is 1250.
    int side = static_cast<int>(std::ceil(diagonal + 2.0f * MarginFor(diagonal)));
    // Same scale means the same metres per pixel in the layer as in the picture.
    bool sameScale = _hasArea && _areaSize == glm::ivec2(side, side) &&
                     _area.ViewHeight == static_cast<float>(side) / pixelsPerMetre;
    bool inside = sameScale;
    if (inside) {
        // The view's corners, turned with it, must lie inside the layer.
        float heading = glm::radians(pose.Heading);
        glm::vec2 up{std::sin(heading), std::cos(heading)};
        glm::vec2 right{up.y, -up.x};
        glm::vec2 half{static_cast<float>(pictureSize.x) * 0.5f / pixelsPerMetre, pose.ViewHeight * 0.5f};
        float reach = _area.ViewHeight * 0.5f;
        for (float sx : {-1.0f, 1.0f}) {
            for (float sy : {-1.0f, 1.0f}) {
                // The corner is taken relative to the layer's centre. The layer's heading is 0, so
                // each axis can be checked against half its side separately.
                glm::vec2 corner = pose.Focus + right * (half.x * sx) + up * (half.y * sy) - _area.Focus;
                inside = inside && std::abs(corner.x) <= reach && std::abs(corner.y) <= reach;
            }
        }
    }
    if (!inside) {
        _area.Focus = pose.Focus;
        _area.Heading = 0.0f;
        _area.ViewHeight = static_cast<float>(side) / pixelsPerMetre;
        _areaSize = {side, side};
        _hasArea = true;
    }
    // Repainted even when the area stays, since Draw finds changes in the scene by comparing
    // lists.
    _painted.Clear();
    painter.PaintStill(world, _area, _areaSize, _painted);
}

void StillWorld::Draw(Engine::Sfml::SfmlRenderDevice& device, Engine::DeviceImageId image,
                      const Engine::ViewPose& pose) {
    if (!_hasArea) {
        Engine::Sfml::DrawCanvas(device, image, _painted, pose);
        return;
    }
    bool current =
        _layer.IsBuilt() && _heldSize == _areaSize && SamePose(_heldArea, _area) && _held.SameAs(_painted);
    if (!current) {
        if (!_layer.Build(_painted, _area, _areaSize)) {
            _layer.Release();
            Engine::Sfml::DrawCanvas(device, image, _painted, pose);
            return;
        }
        // Recorded only after a successful build, so the copy never describes a layer that failed.
        _held.CopyFrom(_painted);
        _heldArea = _area;
        _heldSize = _areaSize;
        ++_builds;
    }
    _layer.DrawInto(device, image, pose);
}

} // namespace App
