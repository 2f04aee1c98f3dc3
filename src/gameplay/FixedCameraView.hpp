#pragma once

#include "platform/engine/Behaviour.hpp"
#include "platform/engine/Object.hpp"

namespace Engine {
class Transform;
} // namespace Engine

namespace Gameplay {

/// One of a level's fixed views (a virtual camera of the CameraController): while active and
/// enabled it holds the rendering camera's transform at its own object's place, looking at its
/// target (or straight down without one), every frame after the updates. While it holds a
/// camera, that camera's follow rig is not asked for the view (`IsPlacing`).
///
/// Authored fields: "_camera" (the object of the camera to place; default its own object),
/// "_target" (the object to look at; optional).
class FixedCameraView final : public Engine::Behaviour {
    BUSBAY_COMPONENT(FixedCameraView)
public:
    void LoadFields(const Engine::JsonFields& fields) override;

    /// Whether an enabled fixed view holds `camera` now.
    static bool IsPlacing(const Engine::Transform& camera);

    /// Puts the camera in place now.
    void Place();

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void LateUpdate() override;

private:
    void Release();
    Engine::Transform& CameraTransform();

    Engine::Ref<Engine::Transform> _camera;
    Engine::Ref<Engine::Transform> _target;
    const Engine::Transform* _placing = nullptr;
};

} // namespace Gameplay
