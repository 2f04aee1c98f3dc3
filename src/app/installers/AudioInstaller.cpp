/*
 * Reads the game's audio records and mixer groups from authored fields, then binds them into a
 * container; loading must come first, because binding dereferences mixer and group pointers that
 * start out null.
 */
#include "app/installers/AudioInstaller.hpp"

#include "audio/AudioId.hpp"
#include "audio/MixerGroupId.hpp"
#include "platform/assets/LoadContext.hpp"
#include "platform/audio/AudioMixer.hpp"
#include "platform/di/DiContainer.hpp"

namespace Installers {

using Data::AudioId;
using Data::MixerGroupId;

void AudioInstaller::LoadFields(const Engine::JsonFields& fields) {
    fields.Require("_mixer", _mixer);
    fields.Require("_effectsGroup", _effectsGroup);
    fields.Require("_collision", _collision);
    fields.Require("_ambient", _ambient);
    fields.Require("_buttonClick", _buttonClick);
    fields.Require("_musicGroup", _musicGroup);
    fields.Read("_musicList", _musicList);
    // Set before the optional read, so that an asset without "_interfaceGroup" keeps the Effects
    // group, and after "_effectsGroup" is read, as the fallback would otherwise still be null.
    _interfaceGroup = _effectsGroup;
    fields.Read("_interfaceGroup", _interfaceGroup);
}

void AudioInstaller::InstallBindings(Engine::DiContainer& container) {
    container.BindInstance(*_mixer);
    container.BindInstance(MixerGroupId::Effects, *_effectsGroup);
    container.BindInstance(AudioId::CollisionWarning, _collision);
    container.BindInstance(AudioId::Ambient, _ambient);
    container.BindInstance(AudioId::ButtonClick, _buttonClick);
    container.BindInstance(MixerGroupId::Music, *_musicGroup);
    container.BindInstance(_musicList);
    container.BindInstance(MixerGroupId::Interface, *_interfaceGroup);
}

REGISTER_ASSET(AudioInstaller)

} // namespace Installers
