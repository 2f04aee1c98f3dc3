#pragma once

#include "core/IPlayableLevel.hpp"
#include "core/SingletonBehaviour.hpp"
#include "platform/engine/Object.hpp"

#include <functional>

namespace Data {
class LevelData;
class BusData;
} // namespace Data

namespace Core {

class ISceneCover;

/// The little state the scenes share: the selected level and bus, the pause, and whether a
/// level scene is loaded. Lives in the start-up scene and survives every scene load, so there
/// is one for the whole run. Pausing sets the global time scale to 0 (physics, scaled time and
/// scaled waits stand still); Escape pauses in a level (not in a watched replay, where it leaves)
/// and never resumes. A win or a loss stops time without pausing.
///
/// It also moves the game between scenes, each change covered by the loading screen (when the
/// interface is there): to the menu, into a level, a restart and the next level. Losing focus
/// in a level pauses, unless the loading screen is fully shown.
class GameManager final : public SingletonBehaviour<GameManager> {
    BUSBAY_COMPONENT(GameManager)
public:
    /// The level being played or last started; null until a level is started.
    static Data::LevelData* SelectedLevel() { return _selectedLevel ? _selectedLevel->Record() : nullptr; }
    /// The bus the player chose; null until one is chosen.
    static const Data::BusData* SelectedBus;
    static bool IsPaused() { return _isPaused; }

    /// Selects the level to play; the level start calls it before loading the level's scene.
    static void SetSelectedLevel(IPlayableLevel* level) { _selectedLevel = level; }

    void Pause();
    void UnPause();

    /// Fades the loading screen in, then loads the menu scene at once.
    void OpenMenu();
    /// Selects `level` (also when the loading screen can't be shown now), fades the loading
    /// screen in, then loads the level's scene asynchronously. Throws std::invalid_argument for
    /// a null level.
    void StartLevel(IPlayableLevel* level);
    /// StartLevel for a caller that has covered the screen already (a daily lot made behind the
    /// loading screen): selects `level` and loads its scene asynchronously, with no fade.
    void StartLevelBehindCover(IPlayableLevel* level);
    /// Shows the loading screen at once and loads the active scene again, asynchronously; the
    /// load happens even when the screen manager refuses the screen.
    void RestartCurrentLevel();
    /// Starts the level after the selected one. Throws std::logic_error when there is none.
    void StartNextLevel();

    /// Takes the scene cover (the loading screen, bound by the interface's root), when it is bound.
    void Inject(const Engine::DiContainer& container) override;

    /// True while a level scene (build index above 1) is loaded.
    bool IsPlaying() const { return _isPlaying; }

    /// Forgets the selection and the pause; for tests and a fresh run.
    static void ResetStaticState();

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;
    void OnApplicationFocus(bool hasFocus) override;

private:
    void SetPause(bool isPaused);
    ISceneCover* Cover() const;
    void SceneManagerOnSceneLoaded(int buildIndex);
    void GameplayOnPlayerWon();
    void GameplayOnPlayerLost();
    /// Fades the scene cover in over the current screen and then runs `then`; without a cover,
    /// runs it at once.
    void CoverWithLoadingScreen(std::function<void()> then);

    static inline IPlayableLevel* _selectedLevel = nullptr;
    static inline bool _isPaused = false;
    bool _isPlaying = false;
    /// The loading screen, while `_coverObject` is alive.
    ISceneCover* _cover = nullptr;
    Engine::Ref<Engine::Object> _coverObject;
    int _sceneLoadedHandle = -1;
};

} // namespace Core
