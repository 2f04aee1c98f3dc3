#pragma once

#include "platform/engine/Behaviour.hpp"
#include "platform/engine/Object.hpp"

#include <cstdint>
#include <vector>

namespace Engine {
class GameObject;
} // namespace Engine

namespace Gameplay {

/// The level's cameras, one of them enabled at a time: the follow rig behind the bus
/// (`VehicleCameraRig`, with its own modes), a view high above the lot and a fixed corner view
/// (`FixedCameraView`). Before the first frame camera 0 is made current; each frame in which C
/// (or the pad's south button) went down, the next one, the count wrapping to 0 after the last.
/// Making camera i current: the current index becomes i modulo the number of cameras, then each
/// camera of the list is enabled exactly when its index is the current one.
///
/// Authored fields: "_cameras" (paths of objects, each carrying a VehicleCameraRig or a
/// FixedCameraView; required, not empty).
class CameraController final : public Engine::Behaviour {
    BUSBAY_COMPONENT(CameraController)
public:
    void LoadFields(const Engine::JsonFields& fields) override;

    /// Makes camera `index` (modulo the count) the current one.
    void SetCamera(int32_t index);
    void NextCamera() { SetCamera(_currentCamera + 1); }
    int32_t CurrentCamera() const { return _currentCamera; }
    int32_t CameraCount() const { return static_cast<int32_t>(_cameras.size()); }
    /// The behaviour that is camera `index` (a VehicleCameraRig or a FixedCameraView), or null.
    Engine::Behaviour* CameraAt(int32_t index) const;

protected:
    void Start() override;
    void Update() override;

private:
    std::vector<Engine::Ref<Engine::GameObject>> _cameraObjects;
    std::vector<Engine::Ref<Engine::Behaviour>> _cameras;
    int32_t _currentCamera = 0;
};

} // namespace Gameplay
