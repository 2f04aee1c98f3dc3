#pragma once

#include "progress/replays/ReplayFile.hpp"

#include <vector>

namespace Gameplay {

/// What one attempt's fixed steps drove with, as changes of the driving keys W, S, A, D and
/// Space: each step's throttle, brake, steering and handbrake are read as the keys that give
/// them, and a key that is now down or up where it was not at the step before is kept, with the
/// step's moment and number. Inputs between a key's ends (a pad's half-pressed trigger) are
/// noted, as the keys can't give them.
class DrivingKeyLog {
public:
    /// Starts an attempt: no key down, nothing kept.
    void Begin();
    /// One fixed step's inputs, at `time` seconds of the attempt, step number `step`.
    void Step(float throttle, float brake, float steer, bool handbrake, double time, int step);

    const std::vector<Data::ReplayKeyChange>& Changes() const { return _changes; }
    /// Every step drove with whole inputs, which the keys give exactly.
    bool KeysOnly() const { return _keysOnly; }

private:
    std::vector<Data::ReplayKeyChange> _changes;
    bool _keysOnly = true;
    bool _held[5] = {};
};

} // namespace Gameplay
