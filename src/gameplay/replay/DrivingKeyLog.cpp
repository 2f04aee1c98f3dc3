#include "gameplay/replay/DrivingKeyLog.hpp"

namespace Gameplay {
namespace {

bool Whole(float value) {
    return value == 0.0f || value == 1.0f || value == -1.0f;
}

} // namespace

void DrivingKeyLog::Begin() {
    _changes.clear();
    _keysOnly = true;
    for (bool& held : _held) {
        held = false;
    }
}

void DrivingKeyLog::Step(float throttle, float brake, float steer, bool handbrake, double time, int step) {
    if (!Whole(throttle) || !Whole(brake) || !Whole(steer)) {
        _keysOnly = false;
    }
    // What the keys make of the same inputs: the bus adds D and takes A off the steering, so
    // one key of the two gives the sum's sign.
    const bool now[5] = {throttle > 0.5f, brake > 0.5f, steer < -0.5f, steer > 0.5f, handbrake};
    for (int i = 0; i < 5; ++i) {
        if (now[i] != _held[i]) {
            _held[i] = now[i];
            _changes.push_back({time, step, Data::REPLAY_KEYS[i], now[i]});
        }
    }
}

} // namespace Gameplay
