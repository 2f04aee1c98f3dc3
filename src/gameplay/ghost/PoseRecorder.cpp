/*
 * Turns a bus's per-frame poses into a trail sampled at a fixed rate. Begin empties the trail,
 * Record adds each sample due since the previous frame, and Finish records the winning frame and
 * moves the trail out. The trail's length is the clock: pose n stands for n / RATE seconds, so a
 * pose dropped or added midway would shift all later ones.
 */
#include "gameplay/ghost/PoseRecorder.hpp"

#include "platform/engine/MathHelpers.hpp"

#include <cmath>

namespace Gameplay::Ghost {

using Data::Ghosts::GhostPose;
using Data::Ghosts::GhostTrail;

namespace {

float Lerp(float a, float b, float share) {
    return a + (b - a) * share;
}

/// The yaw part of the way from `a` to `b`, the short way round.
float LerpYaw(float a, float b, float share) {
    // Going from 3.0 to -3.0 gives -6.0, which remainder turns into about +0.28: across the half
    // turn, not back through zero.
    float turn = std::remainder(b - a, 2.0f * Engine::PI_F);
    float yaw = std::remainder(a + turn * share, 2.0f * Engine::PI_F);
    return yaw <= -Engine::PI_F ? yaw + 2.0f * Engine::PI_F : yaw;
}

} // namespace

PoseRecorder::PoseRecorder() {
    _trail.Poses.reserve(60 * GhostTrail::RATE);
}

void PoseRecorder::Begin() {
    _trail.Poses.clear();
    _started = false;
    _overflowed = false;
}

void PoseRecorder::Record(double playTime, const GhostPose& pose) {
    if (!_started) {
        // The first pose is the run's start, whatever the play time says.
        _started = true;
        _trail.Poses.push_back(pose);
        _lastTime = 0.0;
        _lastPose = pose;
    }
    if (!(playTime > _lastTime)) {
        // The pose is still taken over, so the next sample interpolates from where the bus last
        // stood.
        _lastPose = pose;
        return;
    }
    for (;;) {
        const double next = static_cast<double>(_trail.Poses.size()) / GhostTrail::RATE;
        if (next > playTime) {
            break;
        }
        if (_trail.Poses.size() >= GhostTrail::MAX_POSES) {
            _overflowed = true;
            break;
        }
        // With frames at 0.48 and 0.52 s, a sample due at 0.50 gets share 0.5.
        const auto share = static_cast<float>((next - _lastTime) / (playTime - _lastTime));
        _trail.Poses.push_back({Lerp(_lastPose.X, pose.X, share), Lerp(_lastPose.Z, pose.Z, share),
                                LerpYaw(_lastPose.Yaw, pose.Yaw, share),
                                Lerp(_lastPose.Hinge, pose.Hinge, share)});
    }
    _lastTime = playTime;
    _lastPose = pose;
}

GhostTrail PoseRecorder::Finish(double playTime, const GhostPose& pose, float bayEntry, float placed) {
    Record(playTime, pose);
    // The trail ends where the bus won, even between two poses of the rate.
    if (!_overflowed && !_trail.Poses.empty() &&
        static_cast<double>(_trail.Poses.size() - 1) / GhostTrail::RATE < playTime) {
        if (_trail.Poses.size() < GhostTrail::MAX_POSES) {
            _trail.Poses.push_back(pose);
        }
    }
    // _overflowed survives Finish, so it can be read afterwards; Begin clears it.
    GhostTrail out = std::move(_trail);
    out.Time = static_cast<float>(playTime);
    out.BayEntry = bayEntry;
    out.Placed = placed;
    _trail = GhostTrail{};
    _trail.Poses.reserve(60 * GhostTrail::RATE);
    _started = false;
    return out;
}

} // namespace Gameplay::Ghost
