/*
 * Records one attempt of the player's bus and drives the best run's ghost beside it, both on the
 * level's play time. Follow gathers the references, resets the run's state and records the
 * starting pose; LateUpdate then adds poses, watches for the two checkpoints and moves the ghost;
 * FinishWon closes the recording and hands out the trail. A negative checkpoint time means the
 * checkpoint was not reached.
 */
#include "gameplay/ghost/GhostRun.hpp"

#include "core/FloatVariable.hpp"
#include "gameplay/LevelObject.hpp"
#include "gameplay/LevelRoot.hpp"
#include "gameplay/WorldLook.hpp"
#include "gameplay/ghost/GhostBus.hpp"
#include "gameplay/vehicle/VehicleParkingHolder.hpp"
#include "platform/engine/GameObject.hpp"
#include "platform/engine/Scene.hpp"
#include "platform/engine/Transform.hpp"
#include "platform/engine/World.hpp"
#include "platform/physics/HingeJoint.hpp"
#include "platform/physics/PlanePose.hpp"
#include "platform/vehicle/VehicleBody.hpp"

#include <algorithm>
#include <cmath>

namespace Gameplay::Ghost {

using Data::Ghosts::GhostPose;
using Data::Ghosts::GhostTrail;

namespace {

/// The look of the scene the ghost drives in (day without a WorldLook on a root).
WorldLook::Kind LookOf(const Engine::GameObject& object) {
    if (const Engine::Scene* scene = object.GetScene()) {
        // The first root with a WorldLook decides.
        for (const auto& root : scene->Roots()) {
            if (const auto* look = root->GetComponent<WorldLook>()) {
                return look->Look();
            }
        }
    }
    return WorldLook::Kind::Day;
}

/// Whether `p` lies inside the convex polygon `corners` (either winding), its edges included.
bool Inside(const std::vector<glm::vec2>& corners, glm::vec2 p) {
    if (corners.size() < 3) {
        return false;
    }
    // The cross product's sign tells on which side of an edge `p` lies; a point inside never sees
    // both signs. For the square (0,0), (2,0), (2,2), (0,2), the point (3,1) gives +2 on the first
    // edge and -2 on the second, so it is outside. A point on an edge gives 0, which sets neither
    // flag.
    bool left = false;
    bool right = false;
    for (std::size_t i = 0; i < corners.size(); ++i) {
        const glm::vec2 a = corners[i];
        const glm::vec2 b = corners[(i + 1) % corners.size()];
        const float cross = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
        left = left || cross > 0.0f;
        right = right || cross < 0.0f;
    }
    return !(left && right);
}

} // namespace

void GhostRun::Follow(LevelRoot& level, Variables::FloatVariable& playTime, std::optional<GhostTrail> best,
                      GapListener onGap) {
    _level = Engine::Ref<LevelRoot>(&level);
    _playTime = &playTime;
    _onGap = std::move(onGap);
    Engine::VehicleBody* body = level.SpawnedPlayer();
    _body = Engine::Ref<Engine::VehicleBody>(body);
    // Without a layout the bay stays empty, and Inside then answers false, so no bay entry is
    // noted.
    _bay.clear();
    if (const LevelObject* layout = level.CurrentLevelObject()) {
        for (glm::vec3 corner : LevelRoot::BayCorners(*layout)) {
            _bay.push_back(Engine::ToPlane(corner));
        }
    }
    if (body) {
        _holder = Engine::Ref<Vehicle::VehicleParkingHolder>(
            body->GetGameObject().GetComponent<Vehicle::VehicleParkingHolder>());
        _hinge = Engine::Ref<Engine::HingeJoint>(
            body->GetGameObject().GetComponentInChildren<Engine::HingeJoint>());
    }
    _recorder.Begin();
    _bayEntry = -1.0f;
    _placedSince = -1.0f;
    _placed = false;
    _best = std::move(best);
    if (_best && body) {
        auto& ghost = GetGameObject().AddComponent<GhostBus>();
        // Under the player's bus (layer 5), over the ground and its markings.
        ghost.SetLayer(4);
        ghost.CopyLook(body->GetGameObject(), LookOf(level.GetGameObject()));
        ghost.Place(_best->At(0.0));
        _ghost = Engine::Ref<GhostBus>(&ghost);
    }
    // Gives the trail a pose at time 0 without waiting for the first LateUpdate.
    if (body) {
        _recorder.Record(0.0, PoseNow());
    }
}

GhostPose GhostRun::PoseNow() const {
    GhostPose pose;
    if (const Engine::VehicleBody* body = _body.Get()) {
        const Engine::Transform& t = body->GetTransform();
        const glm::vec3 at = t.Position();
        pose.X = at.x;
        pose.Z = at.z;
        pose.Yaw = Engine::YawOf(t.Rotation());
    }
    if (const Engine::HingeJoint* hinge = _hinge.Get()) {
        // The joint's angle is in degrees, while GhostBus::Place adds the hinge to the yaw, so it
        // is stored in radians.
        pose.Hinge = glm::radians(hinge->Angle());
    }
    return pose;
}

bool GhostRun::FrontInBay() const {
    const Vehicle::VehicleParkingHolder* holder = _holder.Get();
    return holder && Inside(_bay, Engine::ToPlane(holder->CarFront()));
}

void GhostRun::LateUpdate() {
    LevelRoot* level = _level.Get();
    if (!level || !_playTime || !_body) {
        return;
    }
    const float now = _playTime->Value();
    if (level->IsPlaying()) {
        _recorder.Record(now, PoseNow());
        // Taken once per run: leaving the bay and coming back does not move the entry time.
        if (_bayEntry < 0.0f && FrontInBay()) {
            _bayEntry = now;
            Reached(Checkpoint::BayEntry, now);
        }
        const LevelObject* layout = level->CurrentLevelObject();
        const bool placed =
            layout && layout->CanBeParked() && std::abs(_body->ForwardSpeed()) <= LevelRoot::STANDSTILL_SPEED;
        // Only the change to placed counts, and each new one restarts the time. Placed at 20 s,
        // moved off, then placed again at 25 s: _placedSince ends as 25, and a gap is reported
        // both times.
        if (placed && !_placed) {
            _placedSince = now;
            Reached(Checkpoint::Placed, now);
        }
        _placed = placed;
    }
    // Outside the IsPlaying check, so the ghost is still placed and faded in frames when the level
    // is not being played.
    if (GhostBus* ghost = _ghost.Get()) {
        ghost->Place(_best->At(now));
        const float after = now - _best->Time;
        // With a best time of 30 s the strength is 1 up to 30, 0.75 at 30.25 and 0 from 31 on.
        ghost->SetStrength(after <= 0.0f ? 1.0f : std::max(0.0f, 1.0f - after / FADE_SECONDS));
    }
}

void GhostRun::Reached(Checkpoint checkpoint, float playerTime) {
    if (!_best || !_onGap) {
        return;
    }
    // A best run that lacks this checkpoint has a negative time and gives no gap. Otherwise a
    // positive gap means the player is behind: 12.5 s against 11 s reports +1.5.
    const float best = checkpoint == Checkpoint::BayEntry ? _best->BayEntry : _best->Placed;
    if (best >= 0.0f) {
        _onGap(checkpoint, playerTime - best);
    }
}

std::optional<GhostTrail> GhostRun::FinishWon() {
    if (!_playTime || !_body) {
        return std::nullopt;
    }
    const float now = _playTime->Value();
    // Catches an entry that no LateUpdate has noted yet, so the trail of a win that comes first
    // still has it.
    if (_bayEntry < 0.0f && FrontInBay()) {
        _bayEntry = now;
    }
    // A win with no placed stretch noted counts as placed at the moment of winning.
    GhostTrail trail = _recorder.Finish(now, PoseNow(), _bayEntry, _placed ? _placedSince : now);
    if (_recorder.Overflowed()) {
        return std::nullopt;
    }
    return trail;
}

} // namespace Gameplay::Ghost
