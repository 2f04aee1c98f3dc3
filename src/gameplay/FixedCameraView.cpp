/*
 * Keeps a camera transform at this object's place and records, per world, which cameras are held
 * that way. Enabling adds the camera to the list and places it at once; LateUpdate repeats the
 * placing, and disabling or destruction removes the entry. IsPlacing reads the same list, so
 * entries and releases must stay paired.
 */
#include "gameplay/FixedCameraView.hpp"

#include "platform/assets/ComponentRegistry.hpp"
#include "platform/assets/LoadContext.hpp"
#include "platform/engine/GameObject.hpp"
#include "platform/engine/Transform.hpp"
#include "platform/engine/World.hpp"

#include <algorithm>
#include <vector>

namespace Gameplay {
namespace {

/// The cameras held by a world's enabled fixed views, kept by the world.
struct PlacedCameras {
    std::vector<const Engine::Transform*> Cameras;
};

std::vector<const Engine::Transform*>& Placed(const Engine::Component& of) {
    return of.GetGameObject().GetWorld().Locals().Get<PlacedCameras>().Cameras;
}

} // namespace

REGISTER_COMPONENT(FixedCameraView)

void FixedCameraView::LoadFields(const Engine::JsonFields& fields) {
    fields.Read("_camera", _camera);
    fields.Read("_target", _target);
}

bool FixedCameraView::IsPlacing(const Engine::Transform& camera) {
    const auto& placed = Placed(camera);
    return std::find(placed.begin(), placed.end(), &camera) != placed.end();
}

Engine::Transform& FixedCameraView::CameraTransform() {
    Engine::Transform* camera = _camera.Get();
    return camera ? *camera : GetTransform();
}

void FixedCameraView::OnEnable() {
    // The transform is remembered so that Release removes the entry added here, even if _camera
    // resolves to something else by then.
    _placing = &CameraTransform();
    Placed(*this).push_back(_placing);
    Place();
}

void FixedCameraView::OnDisable() {
    Release();
}

void FixedCameraView::OnDestroy() {
    Release();
}

void FixedCameraView::Release() {
    // Makes a second call harmless, as when OnDestroy follows OnDisable.
    if (!_placing) {
        return;
    }
    auto& placed = Placed(*this);
    // Only one entry is erased. If two views hold the same camera it is listed twice, and it stays
    // held until both let go.
    if (auto it = std::find(placed.begin(), placed.end(), _placing); it != placed.end()) {
        placed.erase(it);
    }
    _placing = nullptr;
}

void FixedCameraView::LateUpdate() {
    Place();
}

void FixedCameraView::Place() {
    Engine::Transform& camera = CameraTransform();
    glm::vec3 position = GetTransform().Position();
    // Without a target, a point one unit below is used: from (4, 10, 2) the view looks at (4, 9,
    // 2).
    glm::vec3 target = _target ? _target->Position() : position - glm::vec3(0.0f, 1.0f, 0.0f);
    if (&camera != &GetTransform()) {
        camera.SetPosition(position);
    }
    glm::vec3 look = target - position;
    // Straight down has no "up" of its own: the top of the view then points along +z.
    bool down = std::abs(look.x) < 1e-4f && std::abs(look.z) < 1e-4f;
    camera.LookAt(target, down ? glm::vec3(0.0f, 0.0f, 1.0f) : glm::vec3(0.0f, 1.0f, 0.0f));
}

} // namespace Gameplay
