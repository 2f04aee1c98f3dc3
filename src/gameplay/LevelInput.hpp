#pragma once

#include "platform/engine/Behaviour.hpp"

namespace Gameplay {

/// The level's own buttons besides driving, read from `Engine::Input` each frame so a window,
/// a gamepad and an input script all play the same level: V or the pad's north button asks the
/// follow camera for its next mode (`VehicleCameraRig::CameraChangeRequested`, served after the
/// frame's updates) — or, while another of the level's cameras is current (C, the
/// CameraController), first goes back to the follow camera in the mode it had; the pad's Start pauses the level through the game manager, as Escape does,
/// and only while a level is playing and not yet paused (it never resumes). Lives in each level
/// scene, so it reads nothing outside a level.
class LevelInput final : public Engine::Behaviour {
    BUSBAY_COMPONENT(LevelInput)

protected:
    void Update() override;

private:
    void FollowCameraPressed();
};

} // namespace Gameplay
