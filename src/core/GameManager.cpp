/*
 * Runs the game's pause state and its moves between scenes. A move sets the time scale to 1, hides
 * the picture behind the scene cover and then loads, with the load passed as a callback where the
 * cover fades in. SetPause is the one place where the pause flag, time scale and PauseChanged
 * change together, while a win or a loss touches the time scale alone. The scene-loaded handler
 * decides whether a level is playing, which gates pausing by Escape and by lost focus. The
 * selected level is static, so it outlasts the scene change it starts.
 */
#include "core/GameManager.hpp"

#include "core/EventManager.hpp"
#include "core/ISceneCover.hpp"
#include "core/Watching.hpp"
#include "platform/assets/ComponentRegistry.hpp"
#include "platform/di/DiContainer.hpp"
#include "platform/engine/SceneManager.hpp"
#include "platform/engine/Time.hpp"
#include "platform/input/Input.hpp"

#include <stdexcept>

namespace Core {

const Data::BusData* GameManager::SelectedBus = nullptr;

REGISTER_COMPONENT(GameManager)

void GameManager::ResetStaticState() {
    // Resets only the static fields: the time scale stays as it is and PauseChanged is not raised.
    _selectedLevel = nullptr;
    SelectedBus = nullptr;
    _isPaused = false;
}

void GameManager::Awake() {
    // The base only schedules a duplicate's destruction, so the rest of this method runs for a
    // duplicate too; OnDestroy takes back what is subscribed here.
    SingletonBehaviour::Awake();
    Engine::DontDestroyOnLoad(GetGameObject());
    _sceneLoadedHandle =
        Engine::Scenes().SceneLoaded.Add([this](int buildIndex) { SceneManagerOnSceneLoaded(buildIndex); });
    EventManager::Gameplay::PlayerLost.Subscribe(this, &GameManager::GameplayOnPlayerLost);
    EventManager::Gameplay::PlayerWon.Subscribe(this, &GameManager::GameplayOnPlayerWon);
}

void GameManager::Inject(const Engine::DiContainer& container) {
    _cover = container.TryResolve<ISceneCover>();
    // The interface pointer can't tell when its object is destroyed, so a Ref to that object is
    // kept beside it and Cover() checks the Ref before handing the pointer out.
    _coverObject =
        _cover ? Engine::Ref<Engine::Object>(_cover->CoverObject()) : Engine::Ref<Engine::Object>();
}

ISceneCover* GameManager::Cover() const {
    return _coverObject.IsAlive() ? _cover : nullptr;
}

void GameManager::OnDestroy() {
    Engine::Scenes().SceneLoaded.Remove(_sceneLoadedHandle);
    EventManager::Gameplay::PlayerLost.Unsubscribe(this, &GameManager::GameplayOnPlayerLost);
    EventManager::Gameplay::PlayerWon.Unsubscribe(this, &GameManager::GameplayOnPlayerWon);
    SingletonBehaviour::OnDestroy();
}

void GameManager::Update() {
    // While a replay is watched, Escape is the replay's: it leaves, it does not pause.
    if (_isPlaying && !_isPaused && !Watching::IsOn() && Engine::Input::GetKeyDown(Engine::Key::Escape)) {
        SetPause(true);
    }
}

void GameManager::Pause() {
    SetPause(true);
}

void GameManager::UnPause() {
    SetPause(false);
}

void GameManager::OnApplicationFocus(bool hasFocus) {
    // A fading loading screen is not visible yet: losing focus then pauses.
    ISceneCover* cover = Cover();
    // The playing and not-paused tests keep lost focus from pausing the menu or announcing a pause
    // again. Regaining focus never resumes the game.
    if (!hasFocus && !_isPaused && _isPlaying && !(cover && cover->IsCovering())) {
        SetPause(true);
    }
    EventManager::OnApplicationFocus(hasFocus);
}

void GameManager::CoverWithLoadingScreen(std::function<void()> then) {
    ISceneCover* cover = Cover();
    if (!cover) {
        // Without a cover the callback runs before this method returns, so callers must have their
        // state, such as the selected level, set beforehand.
        then();
        return;
    }
    // Refused while another switch is under way: then nothing is loaded.
    cover->CoverThen(std::move(then));
}

void GameManager::OpenMenu() {
    // Time runs first: the fade advances with scaled time, which stands still after a win, a
    // loss and while paused.
    Engine::Time::SetTimeScale(1.0f);
    // The callback may run only after the fade, when this component could be gone; the Ref then
    // yields null and nothing is loaded.
    Engine::Ref<GameManager> self(this);
    CoverWithLoadingScreen([self] {
        if (GameManager* manager = self.Get()) {
            // Clears the pause inside the callback, so a refused cover leaves the pause flag as it
            // was.
            manager->SetPause(false);
            Engine::Scenes().LoadScene(1);
        }
    });
}

void GameManager::StartLevel(IPlayableLevel* level) {
    if (!level) {
        throw std::invalid_argument("Level can't be null!");
    }
    Engine::Time::SetTimeScale(1.0f);
    _selectedLevel = level;
    Engine::Ref<GameManager> self(this);
    // The name is copied now, so the delayed callback doesn't depend on the level object.
    std::string sceneName = level->SceneName();
    CoverWithLoadingScreen([self, sceneName] {
        if (GameManager* manager = self.Get()) {
            manager->SetPause(false);
            (void)Engine::Scenes().LoadSceneAsync(sceneName);
        }
    });
}

void GameManager::StartLevelBehindCover(IPlayableLevel* level) {
    if (!level) {
        throw std::invalid_argument("Level can't be null!");
    }
    Engine::Time::SetTimeScale(1.0f);
    _selectedLevel = level;
    SetPause(false);
    (void)Engine::Scenes().LoadSceneAsync(level->SceneName());
}

void GameManager::RestartCurrentLevel() {
    Engine::Time::SetTimeScale(1.0f);
    // Unlike OpenMenu, this needs no callback: CoverNow has no fade to wait for, so the pause is
    // cleared and the load requested in the same call.
    SetPause(false);
    if (ISceneCover* cover = Cover()) {
        cover->CoverNow();
    }
    (void)Engine::Scenes().LoadSceneAsync(Engine::Scenes().ActiveBuildIndex());
}

void GameManager::StartNextLevel() {
    // A missing selection and the last level of a season both give null here and end in the same
    // exception.
    IPlayableLevel* next = _selectedLevel ? _selectedLevel->NextPlayableLevel() : nullptr;
    if (!next) {
        throw std::logic_error("No next level after the selected one");
    }
    StartLevel(next);
}

void GameManager::SetPause(bool isPaused) {
    // No comparison with the old state: pausing twice announces it twice.
    _isPaused = isPaused;
    Engine::Time::SetTimeScale(isPaused ? 0.0f : 1.0f);
    EventManager::Gameplay::OnPauseChanged(isPaused);
}

void GameManager::SceneManagerOnSceneLoaded(int buildIndex) {
    // Build index 1 is the menu, so loading it gives false; index 2 gives true.
    _isPlaying = buildIndex > 1;
}

void GameManager::GameplayOnPlayerWon() {
    // The pause flag stays false and PauseChanged is not raised; OpenMenu, StartLevel and
    // RestartCurrentLevel set the scale back to 1.
    Engine::Time::SetTimeScale(0.0f);
}

void GameManager::GameplayOnPlayerLost() {
    Engine::Time::SetTimeScale(0.0f);
}

} // namespace Core
