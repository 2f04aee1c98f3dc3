/*
 * Turns level events into sound: it builds two audio sources on its own object, starts or stops
 * the ambient one as a shared switch changes, and silences the level through one mixer parameter.
 * Injection has to come before Awake, which reads the injected sounds and the switch. From then on
 * control arrives through the event subscriptions, except for the collision warning, which is
 * requested by a direct call. The pause, win and loss handlers write the same parameter, so the
 * last one to run decides whether the level is heard.
 */
#include "gameplay/LevelSoundManager.hpp"

#include "audio/AudioData.hpp"
#include "audio/AudioId.hpp"
#include "audio/MixerGroupId.hpp"
#include "core/BoolVariable.hpp"
#include "core/EventManager.hpp"
#include "core/VariableInstallId.hpp"
#include "platform/assets/ComponentRegistry.hpp"
#include "platform/audio/AudioMixer.hpp"
#include "platform/audio/AudioSource.hpp"
#include "platform/di/DiContainer.hpp"
#include "platform/engine/GameObject.hpp"

#include <stdexcept>

namespace Gameplay {

using Core::EventManager;

void LevelSoundManager::Inject(const Engine::DiContainer& container) {
    _effectsGroup = &container.Resolve<Engine::AudioMixerGroup>(Data::MixerGroupId::Effects);
    _collisionWarning = &container.Resolve<Data::AudioData>(Data::AudioId::CollisionWarning);
    _ambient = &container.Resolve<Data::AudioData>(Data::AudioId::Ambient);
    _ambientEnabled =
        &container.Resolve<Variables::BoolVariable>(Variables::VariableInstallId::AmbientEnabled);
    _mixer = &container.Resolve<Engine::AudioMixer>();
}

void LevelSoundManager::Awake() {
    // The ambient sound and the switch are dereferenced below and the warning sound in
    // PlayCollisionWarning, so a missing one stops setup before a source is added. The mixer has
    // its own check in Mixer().
    if (!_ambientEnabled || !_ambient || !_collisionWarning) {
        throw std::logic_error("LevelSoundManager " + Name() + " was not injected with its sounds");
    }
    // This source gets no clip or volume of its own, because PlayCollisionWarning passes both with
    // each shot.
    auto& warning = GetGameObject().AddComponent<Engine::AudioSource>();
    warning.SetLoop(false);
    warning.SetPlayOnAwake(false);
    warning.SetOutputGroup(_effectsGroup);
    _collisionWarningSource = Engine::Ref<Engine::AudioSource>(&warning);

    auto& ambient = GetGameObject().AddComponent<Engine::AudioSource>();
    ambient.SetLoop(true);
    ambient.SetPlayOnAwake(false);
    ambient.SetOutputGroup(_effectsGroup);
    ambient.SetClip(_ambient->Clip);
    ambient.SetVolume(_ambient->Volume);
    _ambientSource = Engine::Ref<Engine::AudioSource>(&ambient);
    // A switch that is already on is applied here directly; the handler subscribed below takes
    // over for changes.
    if (_ambientEnabled->Value()) {
        ambient.Play();
    }

    _ambientEnabled->ValueChanged.Subscribe(this, &LevelSoundManager::AmbientEnabledOnValueChanged);
    EventManager::Gameplay::PauseChanged.Subscribe(this, &LevelSoundManager::GameplayOnPauseChanged);
    EventManager::Gameplay::PlayerWon.Subscribe(this, &LevelSoundManager::GameplayOnPlayerWon);
    EventManager::Gameplay::PlayerLost.Subscribe(this, &LevelSoundManager::GameplayOnPlayerLost);
}

void LevelSoundManager::OnDestroy() {
    if (_ambientEnabled) {
        _ambientEnabled->ValueChanged.Unsubscribe(this, &LevelSoundManager::AmbientEnabledOnValueChanged);
    }
    EventManager::Gameplay::PauseChanged.Unsubscribe(this, &LevelSoundManager::GameplayOnPauseChanged);
    EventManager::Gameplay::PlayerWon.Unsubscribe(this, &LevelSoundManager::GameplayOnPlayerWon);
    EventManager::Gameplay::PlayerLost.Unsubscribe(this, &LevelSoundManager::GameplayOnPlayerLost);
}

void LevelSoundManager::Start() {
    // The win and loss handlers set the mute and nothing in them lifts it, so the next level has
    // to clear it here.
    Mixer().ClearFloat(MIXER_SOUND_MUTE_PARAMETER);
}

void LevelSoundManager::PlayCollisionWarning() {
    Engine::AudioSource* source = _collisionWarningSource.Get();
    if (!source) {
        throw std::logic_error("LevelSoundManager " + Name() + " has no warning source");
    }
    source->PlayOneShot(_collisionWarning->Clip, _collisionWarning->Volume);
}

void LevelSoundManager::AmbientEnabledOnValueChanged(bool enabled) {
    Engine::AudioSource* source = _ambientSource.Get();
    if (!source) {
        return;
    }
    if (enabled) {
        source->Play();
    } else {
        source->Stop();
    }
}

void LevelSoundManager::GameplayOnPauseChanged(bool isPaused) {
    // 0 dB leaves the level unchanged, while -80 dB scales the amplitude by 10^(-80/20) = 0.0001.
    Mixer().SetFloat(MIXER_SOUND_MUTE_PARAMETER, isPaused ? MUTED_DB : 0.0f);
}

void LevelSoundManager::GameplayOnPlayerWon() {
    Mixer().SetFloat(MIXER_SOUND_MUTE_PARAMETER, MUTED_DB);
}

void LevelSoundManager::GameplayOnPlayerLost() {
    Mixer().SetFloat(MIXER_SOUND_MUTE_PARAMETER, MUTED_DB);
}

Engine::AudioMixer& LevelSoundManager::Mixer() const {
    if (!_mixer) {
        throw std::logic_error("LevelSoundManager " + Name() + " has no mixer");
    }
    return *_mixer;
}

REGISTER_COMPONENT(LevelSoundManager)

} // namespace Gameplay
