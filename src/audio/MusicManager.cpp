/*
 * Drives the menu music through one audio source that outlives scene changes. Initialize creates
 * the source and starts the first track; from then on scene loads set `_inMenu`, and Tick moves to
 * the next track only while that flag is set and the source has fallen silent. Focus and ad events
 * act on the listener and on the source's mute, not on the playlist position. Inject must come
 * before Initialize, which uses the group and tracks it resolves.
 */
#include "audio/MusicManager.hpp"

#include "audio/MixerGroupId.hpp"
#include "core/EventManager.hpp"
#include "platform/audio/AudioListener.hpp"
#include "platform/audio/AudioMixerGroup.hpp"
#include "platform/audio/AudioSource.hpp"
#include "platform/di/DiContainer.hpp"
#include "platform/engine/GameObject.hpp"
#include "platform/engine/Log.hpp"
#include "platform/engine/SceneManager.hpp"
#include "platform/engine/World.hpp"

namespace Services {

using Core::EventManager;

void MusicManager::Inject(const Engine::DiContainer& container) {
    _mixerGroup = &container.Resolve<Engine::AudioMixerGroup>(Data::MixerGroupId::Music);
    _tracks = &container.Resolve<std::vector<Data::AudioData>>();
}

void MusicManager::Initialize() {
    _world = &Engine::World::Current();
    Engine::GameObject& object = _world->CreateGameObject(SOURCE_OBJECT_NAME);
    _world->DontDestroyOnLoad(object);
    auto& source = object.AddComponent<Engine::AudioSource>();
    source.SetPlayOnAwake(false);
    // A looping source would never stop playing, and Tick waits for that to change tracks.
    source.SetLoop(false);
    source.SetOutputGroup(_mixerGroup);
    _source = Engine::Ref<Engine::AudioSource>(&source);
    NextTrack();

    _sceneLoadedHandle =
        _world->Scenes().SceneLoaded.Add([this](int buildIndex) { SceneManagerOnSceneLoaded(buildIndex); });
    EventManager::ApplicationFocus.Subscribe(this, &MusicManager::EventManagerOnApplicationFocus);
    EventManager::Ads::AdVisibilityChanged.Subscribe(this, &MusicManager::AdsOnAdVisibilityChanged);
    Engine::Log::Info("Music manager initialized");
}

void MusicManager::Tick() {
    Engine::AudioSource* source = _source.Get();
    if (_inMenu && source && !source->IsPlaying()) {
        NextTrack();
    }
}

void MusicManager::Dispose() {
    // Handle 0 means no subscription is held, so a second call removes nothing.
    if (_world && _sceneLoadedHandle != 0) {
        _world->Scenes().SceneLoaded.Remove(_sceneLoadedHandle);
        _sceneLoadedHandle = 0;
    }
    EventManager::ApplicationFocus.Unsubscribe(this, &MusicManager::EventManagerOnApplicationFocus);
    EventManager::Ads::AdVisibilityChanged.Unsubscribe(this, &MusicManager::AdsOnAdVisibilityChanged);
    Engine::Log::Info("Music manager disposed");
}

void MusicManager::NextTrack() {
    Engine::AudioSource* source = _source.Get();
    // An empty playlist leaves the menu silent instead of dividing by zero.
    if (!source || _tracks->empty()) {
        return;
    }
    // Starting from -1, the first call gives 0. With three tracks, 2 is followed by 3 % 3 = 0; a
    // single track follows itself.
    _currentTrack = static_cast<int32_t>((static_cast<size_t>(_currentTrack + 1)) % _tracks->size());
    const Data::AudioData& track = (*_tracks)[static_cast<size_t>(_currentTrack)];
    source->SetClip(track.Clip);
    source->SetVolume(track.Volume);
    source->Play();
}

void MusicManager::SceneManagerOnSceneLoaded(int buildIndex) {
    // Build indices 0 and 1 count as menu scenes, 2 and up as levels.
    _inMenu = buildIndex < 2;
    Engine::AudioSource* source = _source.Get();
    if (!source) {
        return;
    }
    if (buildIndex > 1) {
        // `_currentTrack` is left alone here, so the return to the menu plays the same clip.
        source->Stop();
    } else if (!source->IsPlaying()) {
        // Music already playing is left to run on, so going from scene 0 to scene 1 does not
        // restart the track.
        source->Play();
    }
}

void MusicManager::EventManagerOnApplicationFocus(bool isFocused) {
    Engine::AudioListener::SetPause(!isFocused);
}

void MusicManager::AdsOnAdVisibilityChanged(bool isVisible) {
    if (Engine::AudioSource* source = _source.Get()) {
        source->SetMute(isVisible);
    }
}

} // namespace Services
