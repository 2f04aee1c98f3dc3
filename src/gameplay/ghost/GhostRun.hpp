#pragma once

#include "gameplay/ghost/PoseRecorder.hpp"
#include "platform/engine/Behaviour.hpp"
#include "platform/engine/Object.hpp"
#include "progress/ghosts/GhostTrail.hpp"

#include <glm/vec2.hpp>

#include <functional>
#include <optional>
#include <vector>

namespace Engine {
class HingeJoint;
class VehicleBody;
} // namespace Engine
namespace Variables {
class FloatVariable;
} // namespace Variables

namespace Gameplay {
class LevelRoot;
namespace Vehicle {
class VehicleParkingHolder;
}
} // namespace Gameplay

namespace Gameplay::Ghost {

class GhostBus;

/// One attempt at a level, seen by the ghost: on an object of its own in the level scene, made
/// when the level starts. After each frame's updates, while the level is played, it records the
/// player's bus (PoseRecorder, on the level's play time), notes the run's checkpoints — the bay
/// entry (the bus's front first inside the bay's marking) and placed (the bus standing still and
/// placed right: the parking countdown running) — and, when it was given the best run's trail,
/// drives the GhostBus beside it on that trail: the ghost starts with the run, stops where the
/// best run won and fades out over FADE_SECONDS. At each of the player's checkpoints that the
/// best run also reached it reports the gap (the player's time there less the best run's).
///
/// It reads the level and the bus and changes neither: the ghost collides with nothing and
/// counts nothing.
class GhostRun final : public Engine::Behaviour {
    BUSBAY_COMPONENT(GhostRun)
public:
    static constexpr float FADE_SECONDS = 1.0f;

    /// Which checkpoint a gap was taken at.
    enum class Checkpoint { BayEntry, Placed };
    using GapListener = std::function<void(Checkpoint, float gapSeconds)>;

    /// Follows `level`'s attempt (its bus spawned), on the play time `playTime`. `best`, when
    /// given, is driven by the ghost (a GhostBus made on this object) and the gaps go to
    /// `onGap`. The level and the variable must outlive this component's use of them (the level
    /// scene owns all three).
    void Follow(LevelRoot& level, Variables::FloatVariable& playTime,
                std::optional<Data::Ghosts::GhostTrail> best, GapListener onGap);

    /// The trail of the won run, up to now (call when the level is won), with its checkpoints.
    /// Nullopt when the run was too long to keep.
    std::optional<Data::Ghosts::GhostTrail> FinishWon();

    /// The ghost drawn beside the bus, or null when there is no best run (or the setting is off).
    GhostBus* Bus() const { return _ghost.Get(); }

protected:
    void LateUpdate() override;

private:
    Data::Ghosts::GhostPose PoseNow() const;
    bool FrontInBay() const;
    void Reached(Checkpoint checkpoint, float playerTime);

    Engine::Ref<LevelRoot> _level;
    Engine::Ref<Engine::VehicleBody> _body;
    Engine::Ref<Vehicle::VehicleParkingHolder> _holder;
    Engine::Ref<Engine::HingeJoint> _hinge;
    Engine::Ref<GhostBus> _ghost;
    Variables::FloatVariable* _playTime = nullptr;
    std::optional<Data::Ghosts::GhostTrail> _best;
    GapListener _onGap;
    std::vector<glm::vec2> _bay;
    PoseRecorder _recorder;
    float _bayEntry = -1.0f;
    float _placedSince = -1.0f;
    bool _placed = false;
};

} // namespace Gameplay::Ghost
