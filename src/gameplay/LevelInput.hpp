#pragma once

#include "platform/engine/Behaviour.hpp"

namespace Gameplay {

/// The level's own buttons besides driving, read from `Engine::Input` each frame so a window,
/// a gamepad and an input script all play the same level: C or the pad's south button asks the
/// camera rig for its next mode (`VehicleCameraRig::CameraChangeRequested`, served after the
/// frame's updates); the pad's Start pauses the level through the game manager, as Escape does,
/// and only while a level is playing and not yet paused (it never resumes). Lives in each level
/// scene, so it reads nothing outside a level.
class LevelInput final : public Engine::Behaviour {
    BUSBAY_COMPONENT(LevelInput)

protected:
    void Update() override;
};

} // namespace Gameplay
