#pragma once

#include "core/SingletonBehaviour.hpp"

namespace Data {
class LevelData;
class BusData;
} // namespace Data

namespace Core {

/// The little state the scenes share: the selected level and bus, the pause, and whether a
/// level scene is loaded. Lives in the start-up scene and survives every scene load, so there
/// is one for the whole run. Pausing sets the global time scale to 0 (physics, scaled time and
/// scaled waits stand still); Escape pauses in a level and never resumes. A win or a loss stops
/// time without pausing.
class GameManager final : public SingletonBehaviour<GameManager> {
    BUSBAY_COMPONENT(GameManager)
public:
    /// The level being played or last started; null until a level is started.
    static Data::LevelData* SelectedLevel() { return _selectedLevel; }
    /// The bus the player chose; null until one is chosen.
    static const Data::BusData* SelectedBus;
    static bool IsPaused() { return _isPaused; }

    /// Selects the level to play; the level start calls it before loading the level's scene.
    static void SetSelectedLevel(Data::LevelData* level) { _selectedLevel = level; }

    void Pause();
    void UnPause();

    /// True while a level scene (build index above 1) is loaded.
    bool IsPlaying() const { return _isPlaying; }

    /// Forgets the selection and the pause; for tests and a fresh run.
    static void ResetStaticState();

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    void SetPause(bool isPaused);
    void SceneManagerOnSceneLoaded(int buildIndex);
    void GameplayOnPlayerWon();
    void GameplayOnPlayerLost();

    static inline Data::LevelData* _selectedLevel = nullptr;
    static inline bool _isPaused = false;
    bool _isPlaying = false;
    int _sceneLoadedHandle = -1;
};

} // namespace Core
