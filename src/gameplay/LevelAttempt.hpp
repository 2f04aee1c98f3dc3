#pragma once

#include <cstdint>

namespace Gameplay {

/// How an attempt at a level stands: setting up until the bus is spawned, then in play until the
/// countdown wins it or a hit takes the last star; the end is for good.
enum class AttemptState { SettingUp, Playing, Won, Lost };

/// The rules of one attempt at a level, with no engine objects: what a frame of play and a counted
/// collision do to the stars left, the seconds played and the parking countdown, and when the
/// attempt is won or lost. The figures themselves live in the level's shared variables: every
/// rule takes them as they stand and says what they become, and the level controller publishes
/// that (each write notifies the HUD).
class LevelAttempt {
public:
    /// Fastest signed forward speed (m/s, either way, inclusive) that counts as standing still.
    static constexpr float STANDSTILL_SPEED = 0.05f;

    /// What the frame did to the parking countdown.
    enum class Countdown {
        /// Left alone: the bus is not placed, or is moving, and the countdown is at its full length.
        Untouched,
        /// Counted down by the frame time: the bus stands still, correctly placed.
        Counted,
        /// Back to its full length: the bus stood placed, and no longer does (or moves).
        Restarted,
    };

    /// The figures a frame of play starts from, and how the bus stands in the bay.
    struct FrameStart {
        float PlayTime = 0.0f;
        /// Seconds of standing still still needed, and the countdown's full length.
        float ParkingTimer = 0.0f;
        float FullCountdown = 0.0f;
        /// The frame time (0 while the game is paused).
        float Delta = 0.0f;
        /// The bay reports the bus's front in its zone and the bus pointing its way.
        bool Placed = false;
        /// The bus's signed forward speed, m/s.
        float ForwardSpeed = 0.0f;
    };

    /// What a frame of play did: the seconds played now (the frame counts, so a win's time
    /// includes its winning frame), the countdown, and whether the attempt was won.
    struct Frame {
        float PlayTime = 0.0f;
        Countdown Timer = Countdown::Untouched;
        /// The countdown after the frame (its full length after a restart).
        float ParkingTimer = 0.0f;
        bool Won = false;
    };

    /// What a counted collision did: the stars left, and whether it lost the attempt.
    struct Hit {
        int32_t Stars = 0;
        bool Lost = false;
    };

    AttemptState State() const { return _state; }
    bool IsPlaying() const { return _state == AttemptState::Playing; }

    /// The bus is on the lot: the attempt is in play. Only from setting up.
    void Begin();

    /// One frame of play: the frame time added to the seconds played, then the countdown run
    /// while the bus stands still, correctly placed (any interruption restarts it from its full
    /// length, once), and won when it reaches 0 or passes it. A frame outside play changes
    /// nothing.
    Frame PlayFrame(const FrameStart& start);

    /// A counted collision with `stars` left: it costs one, and one that leaves none is a loss
    /// (`Lost`), whatever the state: every collision the obstacles count costs a star (once the
    /// attempt has ended the game stands still, so none comes). Only an attempt in play ends
    /// here; a won one stays won.
    Hit CountHit(int32_t stars);

    /// The best time a win offers the level's records: the seconds played to the nearest whole
    /// second, an exact half to the even neighbour (12.5 gives 12, 13.5 gives 14).
    static int32_t RecordedSeconds(float playTime);

private:
    AttemptState _state = AttemptState::SettingUp;
};

} // namespace Gameplay
