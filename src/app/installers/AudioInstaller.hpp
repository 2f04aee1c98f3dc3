#pragma once

#include "audio/AudioData.hpp"
#include "platform/assets/AssetRegistry.hpp"
#include "platform/di/IInstaller.hpp"

#include <vector>

namespace Engine {
class AudioMixer;
class AudioMixerGroup;
} // namespace Engine

namespace Installers {

/// Hands out the game's audio: the mixer, its two groups, the named sound records and the menu
/// playlist. Every field is authored and required but "_interfaceGroup" (the interface's group;
/// the Effects group when absent); the playlist may be empty.
class AudioInstaller final : public Engine::Asset, public Engine::IInstaller {
    BUSBAY_ASSET(AudioInstaller)
public:
    void LoadFields(const Engine::JsonFields& fields) override;
    /// Binds, in this order: the mixer (no identifier), the Effects group, the collision
    /// warning, the ambient and the button click records, the Music group, the playlist (an
    /// array of records, no identifier), then the Interface group.
    void InstallBindings(Engine::DiContainer& container) override;

    const std::vector<Data::AudioData>& MusicList() const { return _musicList; }

private:
    Engine::AudioMixer* _mixer = nullptr;
    Engine::AudioMixerGroup* _effectsGroup = nullptr;
    Data::AudioData _collision;
    Data::AudioData _ambient;
    Data::AudioData _buttonClick;
    Engine::AudioMixerGroup* _musicGroup = nullptr;
    std::vector<Data::AudioData> _musicList;
    Engine::AudioMixerGroup* _interfaceGroup = nullptr;
};

} // namespace Installers
