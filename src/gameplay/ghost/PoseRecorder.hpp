#pragma once

#include "progress/ghosts/GhostTrail.hpp"

namespace Gameplay::Ghost {

/// Records one attempt's trail: fed the bus's pose once a frame with the play time, it keeps
/// a pose every 1/GhostTrail::RATE s of play time, each interpolated between the two frames
/// around its moment, so the trail does not depend on the frame rate. Frames whose play time
/// does not advance (a pause) add nothing. Allocates only when the trail grows past what was
/// reserved (a minute's poses); past GhostTrail::MAX_POSES it stops and reports Overflowed.
class PoseRecorder {
public:
    PoseRecorder();

    /// Forgets the trail; the next Record starts a new one.
    void Begin();
    /// The bus stood at `pose` at `playTime` seconds (never less than the last call's).
    void Record(double playTime, const Data::Ghosts::GhostPose& pose);
    /// The trail up to the win at `playTime`, where the bus stood at `pose`, with the run's
    /// time and checkpoints (negative: none); the recorder is left empty.
    Data::Ghosts::GhostTrail Finish(double playTime, const Data::Ghosts::GhostPose& pose, float bayEntry,
                                    float placed);

    /// More than MAX_POSES poses were asked for: the trail is cut, and is no ghost.
    bool Overflowed() const { return _overflowed; }
    std::size_t PoseCount() const { return _trail.Poses.size(); }

private:
    Data::Ghosts::GhostTrail _trail;
    double _lastTime = 0.0;
    Data::Ghosts::GhostPose _lastPose;
    bool _started = false;
    bool _overflowed = false;
};

} // namespace Gameplay::Ghost
