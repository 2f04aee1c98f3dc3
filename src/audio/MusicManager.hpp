#pragma once

#include "audio/AudioData.hpp"
#include "platform/di/IDisposable.hpp"
#include "platform/di/IInitializable.hpp"
#include "platform/di/ITickable.hpp"
#include "platform/engine/Object.hpp"

#include <cstdint>
#include <vector>

namespace Engine {
class AudioMixerGroup;
class AudioSource;
class DiContainer;
class World;
} // namespace Engine

namespace Services {

/// Plays the menu playlist: in order, wrapping from the last track to the first, from start-up
/// and while the menus are shown; stops in levels and restarts the current track from its
/// beginning when the menu comes back. While the game has no focus every sound of the game
/// stands still; while an ad is visible the music alone is muted. One instance for the run,
/// created and driven by the application's container.
class MusicManager final : public Engine::IInitializable,
                           public Engine::ITickable,
                           public Engine::IDisposable {
public:
    /// The name of the object that carries the music's source; it survives scene loads.
    static constexpr const char* SOURCE_OBJECT_NAME = "Music source";

    void Inject(const Engine::DiContainer& container);

    /// Creates the music source in the current world, starts the first track and subscribes to
    /// scene loads, focus changes and ad visibility.
    void Initialize() override;
    /// In the menus, the next track once the current one has ended.
    void Tick() override;
    void Dispose() override;

    /// The index of the track playing (or last played); −1 before the first.
    int32_t CurrentTrack() const { return _currentTrack; }
    /// True after the start-up or the menu scene has loaded, false after a level scene.
    bool InMenu() const { return _inMenu; }
    /// The source that plays the music; null before start-up or once its object is gone.
    Engine::AudioSource* Source() const { return _source.Get(); }

private:
    void NextTrack();
    void SceneManagerOnSceneLoaded(int buildIndex);
    void EventManagerOnApplicationFocus(bool isFocused);
    void AdsOnAdVisibilityChanged(bool isVisible);

    const Engine::AudioMixerGroup* _mixerGroup = nullptr;
    const std::vector<Data::AudioData>* _tracks = nullptr;
    Engine::Ref<Engine::AudioSource> _source;
    int32_t _currentTrack = -1;
    bool _inMenu = false;
    Engine::World* _world = nullptr;
    int _sceneLoadedHandle = 0;
};

} // namespace Services
