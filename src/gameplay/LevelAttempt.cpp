/*
 * Computes each frame and hit from the figures passed in, keeping only the attempt's state between
 * calls.
 */
#include "gameplay/LevelAttempt.hpp"

#include <cmath>

namespace Gameplay {

void LevelAttempt::Begin() {
    if (_state == AttemptState::SettingUp) {
        _state = AttemptState::Playing;
    }
}

LevelAttempt::Frame LevelAttempt::PlayFrame(const FrameStart& start) {
    Frame frame{start.PlayTime, Countdown::Untouched, start.ParkingTimer, false};
    if (!IsPlaying()) {
        return frame;
    }
    frame.PlayTime = start.PlayTime + start.Delta;
    if (start.Placed && std::abs(start.ForwardSpeed) <= STANDSTILL_SPEED) {
        frame.Timer = Countdown::Counted;
        // The result may go below zero: 0.01 left and a frame of 0.02 gives -0.01, which wins.
        frame.ParkingTimer = start.ParkingTimer - start.Delta;
        if (frame.ParkingTimer <= 0.0f) {
            frame.Won = true;
            _state = AttemptState::Won;
        }
    } else if (start.ParkingTimer < start.FullCountdown) {
        // With a full length of 3, a timer at 1.2 returns to 3; the next moving frame finds 3 < 3
        // false and reports Untouched.
        frame.Timer = Countdown::Restarted;
        frame.ParkingTimer = start.FullCountdown;
    }
    return frame;
}

LevelAttempt::Hit LevelAttempt::CountHit(int32_t stars) {
    Hit hit{stars - 1, stars - 1 <= 0};
    if (hit.Lost && IsPlaying()) {
        _state = AttemptState::Lost;
    }
    return hit;
}

int32_t LevelAttempt::RecordedSeconds(float playTime) {
    // The tie rule comes from the default floating-point rounding mode, which nearbyint follows.
    return static_cast<int32_t>(std::nearbyint(static_cast<double>(playTime)));
}

} // namespace Gameplay
