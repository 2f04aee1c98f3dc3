#pragma once

#include "platform/engine/Behaviour.hpp"
#include "platform/engine/Object.hpp"

#include <glm/vec2.hpp>

#include <limits>

namespace Engine {
class AudioClip;
class AudioMixerGroup;
class AudioSource;
class Rigidbody;
class VehicleBody;
} // namespace Engine

namespace Settings {
class GameSettings;
}

namespace Gameplay::Vehicle {

/// The bus's parking sensor, on a bus template beside its VehicleBody and Rigidbody (both
/// required; found in Awake, which throws std::logic_error without them).
///
/// Each fixed step while the bus is slower than `MAX_SPEED`, it measures how far the end it is
/// heading for (the front going forward, the rear in reverse; at rest, the end its gear points
/// to) is from the nearest solid collider that is not the bus's own: physics rays straight out
/// from seven points spread across that bumper, and two fanning out from each of its corners.
/// While the bus moves (faster than `STANDSTILL_SPEED`) and something is within `RANGE`, it
/// beeps, faster as the gap shrinks (`BeepInterval`), and holds a steady tone at
/// `CONTINUOUS_DISTANCE` or nearer. Standing still, paused, with the level over (the VehicleBody
/// disabled) or with the game settings' `ParkingSensorEnabled` off, it is silent; with the
/// setting off it measures nothing either.
///
/// Authored fields: `_size` — the bus's outline, [width, length] in metres, centred on its
/// object's origin (required); `_beep` and `_tone` — the beep and the loopable tone (clip asset
/// ids; without them it stays silent); `_outputGroup` — the mixer group they play through;
/// `_volume` — 0 to 1, default 0.7. The sounds play on two AudioSources it adds to its object.
/// A bus with a trailing section (an articulated bus) names it: `_rearSection` — the section's
/// object, with its own Rigidbody — and `_rearSize`, its outline like `_size`; the rear bumper is
/// then that section's.
class ParkingSensor final : public Engine::Behaviour {
    BUSBAY_COMPONENT(ParkingSensor)
public:
    static constexpr float NO_OBSTACLE = std::numeric_limits<float>::infinity();
    /// Measures only below this speed, m/s.
    static constexpr float MAX_SPEED = 2.0f;
    /// At or below this speed, m/s, the bus stands: no sound (the level's own standstill).
    static constexpr float STANDSTILL_SPEED = 0.05f;
    /// Obstacles farther than this, metres, are not heard.
    static constexpr float RANGE = 2.5f;
    /// At this distance, metres, or nearer, the beeps run into one tone.
    static constexpr float CONTINUOUS_DISTANCE = 0.3f;
    /// Seconds from one beep's start to the next just beyond CONTINUOUS_DISTANCE and at RANGE.
    static constexpr float SHORTEST_INTERVAL = 0.15f;
    static constexpr float LONGEST_INTERVAL = 0.9f;

    /// Seconds between beep starts for an obstacle `distance` metres away: 0 (a steady tone) at
    /// CONTINUOUS_DISTANCE or nearer, NO_OBSTACLE (silence) at RANGE or beyond or for a distance
    /// that is not a number; in between, in proportion from SHORTEST_INTERVAL to LONGEST_INTERVAL.
    static float BeepInterval(float distance);

    void LoadFields(const Engine::JsonFields& fields) override;
    void Inject(const Engine::DiContainer& container) override;

    void SetSettings(const Settings::GameSettings* settings) { _settings = settings; }
    void SetSounds(const Engine::AudioClip* beep, const Engine::AudioClip* tone);
    void SetSize(glm::vec2 size) { _size = size; }
    /// The trailing section whose rear end is the bus's, and its outline; null for none.
    void SetRearSection(Engine::Rigidbody* section, glm::vec2 size);

    /// Whether the game settings let the sensor work (on without settings).
    bool IsSwitchedOn() const;
    /// Metres from the bumper to the nearest obstacle as of the last fixed step; NO_OBSTACLE when
    /// nothing is within RANGE or the sensor is not measuring.
    float Distance() const { return _distance; }
    /// The corner of the bus nearest to that obstacle, in the bus's own (x, z), metres: x is ±
    /// half the width, z ± half the length (a trailing section's rear corners lie where that
    /// section has them, seen from the front). Meaningful while Distance() is finite.
    glm::vec2 NearestCorner() const { return _nearestCorner; }
    /// Beeps started since the bus was made.
    int BeepCount() const { return _beepCount; }
    /// The steady tone sounds now.
    bool IsToneOn() const;

protected:
    void Awake() override;
    void Update() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void FixedStep(float dt);
    /// Distance along the nearest ray from the bumper at local z `endZ` (its sign is the way
    /// out), and the corner on the side of what it met; NO_OBSTACLE when nothing is in range.
    float Measure(Engine::Rigidbody& body, glm::vec2 size, float endZ, glm::vec2& corner) const;
    void Sound(float dt);
    void Silence();

    glm::vec2 _size{0.0f};
    const Engine::AudioClip* _beep = nullptr;
    const Engine::AudioClip* _tone = nullptr;
    const Engine::AudioMixerGroup* _outputGroup = nullptr;
    float _volume = 0.7f;
    const Settings::GameSettings* _settings = nullptr;

    Engine::Ref<Engine::Rigidbody> _body;
    Engine::Ref<Engine::VehicleBody> _vehicle;
    Engine::Ref<Engine::Rigidbody> _rearSection;
    glm::vec2 _rearSize{0.0f};
    Engine::Ref<Engine::AudioSource> _beepSource;
    Engine::Ref<Engine::AudioSource> _toneSource;
    int _stepListener = 0;

    float _distance = NO_OBSTACLE;
    glm::vec2 _nearestCorner{0.0f};
    /// Scaled seconds since the last beep started; NO_OBSTACLE when the next one is due at once.
    float _sinceBeep = NO_OBSTACLE;
    int _beepCount = 0;
};

} // namespace Gameplay::Vehicle
