#pragma once

#include "platform/engine/Behaviour.hpp"
#include "platform/engine/Object.hpp"

namespace Data {
struct AudioData;
} // namespace Data
namespace Engine {
class AudioMixer;
class AudioMixerGroup;
class AudioSource;
} // namespace Engine
namespace Variables {
class BoolVariable;
} // namespace Variables

namespace Gameplay {

/// The level's sounds: an ambient loop that plays exactly while the ambient switch is on, a
/// warning on every counted collision (the level controller calls it), and the level's effects
/// muted on the mixer while the game is paused and once the level is won or lost.
///
/// At creation (Awake) it adds two sources to its own object, both playing through the Effects
/// group: the warning source and the looping ambient source (started at once when the switch is
/// on), and subscribes to the switch, `PauseChanged`, `PlayerWon` and `PlayerLost`; at
/// destruction it unsubscribes. Before the first frame it clears "SoundMute", undoing a mute
/// left by the previous level. The ambient loop is never stopped by a mute: it plays on silently.
class LevelSoundManager final : public Engine::Behaviour {
    BUSBAY_COMPONENT(LevelSoundManager)
public:
    /// The mixer's exposed attenuation, in dB, that mutes the level's effects.
    static constexpr const char* MIXER_SOUND_MUTE_PARAMETER = "SoundMute";
    /// "SoundMute" while paused and after the end, in dB.
    static constexpr float MUTED_DB = -80.0f;

    void Inject(const Engine::DiContainer& container) override;

    /// Plays the collision warning once, at its record's volume, beside any warning still sounding.
    void PlayCollisionWarning();

    Engine::AudioSource* CollisionWarningSource() const { return _collisionWarningSource.Get(); }
    Engine::AudioSource* AmbientSource() const { return _ambientSource.Get(); }

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void AmbientEnabledOnValueChanged(bool enabled);
    void GameplayOnPauseChanged(bool isPaused);
    void GameplayOnPlayerWon();
    void GameplayOnPlayerLost();
    Engine::AudioMixer& Mixer() const;

    const Engine::AudioMixerGroup* _effectsGroup = nullptr;
    const Data::AudioData* _collisionWarning = nullptr;
    const Data::AudioData* _ambient = nullptr;
    Variables::BoolVariable* _ambientEnabled = nullptr;
    Engine::AudioMixer* _mixer = nullptr;
    Engine::Ref<Engine::AudioSource> _collisionWarningSource;
    Engine::Ref<Engine::AudioSource> _ambientSource;
};

} // namespace Gameplay
