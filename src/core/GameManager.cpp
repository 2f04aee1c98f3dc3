#include "core/GameManager.hpp"

#include "core/EventManager.hpp"
#include "platform/assets/ComponentRegistry.hpp"
#include "platform/di/DiContainer.hpp"
#include "platform/engine/SceneManager.hpp"
#include "platform/engine/Time.hpp"
#include "platform/input/Input.hpp"
#include "progress/LevelData.hpp"
#include "ui/UIManager.hpp"
#include "ui/popups/LoadingScreen.hpp"

#include <stdexcept>

namespace Core {

const Data::BusData* GameManager::SelectedBus = nullptr;

REGISTER_COMPONENT(GameManager)

void GameManager::ResetStaticState() {
    _selectedLevel = nullptr;
    SelectedBus = nullptr;
    _isPaused = false;
}

void GameManager::Awake() {
    SingletonBehaviour::Awake();
    Engine::DontDestroyOnLoad(GetGameObject());
    _sceneLoadedHandle =
        Engine::Scenes().SceneLoaded.Add([this](int buildIndex) { SceneManagerOnSceneLoaded(buildIndex); });
    EventManager::Gameplay::PlayerLost.Subscribe(this, &GameManager::GameplayOnPlayerLost);
    EventManager::Gameplay::PlayerWon.Subscribe(this, &GameManager::GameplayOnPlayerWon);
}

void GameManager::Inject(const Engine::DiContainer& container) {
    _loadingScreen =
        Engine::Ref<UI::Popups::LoadingScreen>(container.TryResolve<UI::Popups::LoadingScreen>());
}

void GameManager::Start() {
    _uiManager = Engine::Ref<UI::UIManager>(UI::UIManager::Instance());
}

void GameManager::OnDestroy() {
    Engine::Scenes().SceneLoaded.Remove(_sceneLoadedHandle);
    EventManager::Gameplay::PlayerLost.Unsubscribe(this, &GameManager::GameplayOnPlayerLost);
    EventManager::Gameplay::PlayerWon.Unsubscribe(this, &GameManager::GameplayOnPlayerWon);
    SingletonBehaviour::OnDestroy();
}

void GameManager::Update() {
    if (_isPlaying && !_isPaused && Engine::Input::GetKeyDown(Engine::Key::Escape)) {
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
    UI::Popups::LoadingScreen* loading = _loadingScreen.Get();
    if (!hasFocus && !_isPaused && _isPlaying && !(loading && loading->IsVisible())) {
        SetPause(true);
    }
    EventManager::OnApplicationFocus(hasFocus);
}

void GameManager::CoverWithLoadingScreen(std::function<void()> then) {
    UI::UIManager* manager = _uiManager.Get();
    UI::Popups::LoadingScreen* loading = _loadingScreen.Get();
    if (!manager || !loading) {
        then();
        return;
    }
    // Refused while another switch is under way: then nothing is loaded.
    manager->ShowScreenInstant(*loading, false, std::move(then));
}

void GameManager::OpenMenu() {
    // Time runs first: the fade advances with scaled time, which stands still after a win, a
    // loss and while paused.
    Engine::Time::SetTimeScale(1.0f);
    Engine::Ref<GameManager> self(this);
    CoverWithLoadingScreen([self] {
        if (GameManager* manager = self.Get()) {
            manager->SetPause(false);
            Engine::Scenes().LoadScene(1);
        }
    });
}

void GameManager::StartLevel(Data::LevelData* level) {
    if (!level) {
        throw std::invalid_argument("Level can't be null!");
    }
    Engine::Time::SetTimeScale(1.0f);
    _selectedLevel = level;
    Engine::Ref<GameManager> self(this);
    std::string sceneName = level->SceneName();
    CoverWithLoadingScreen([self, sceneName] {
        if (GameManager* manager = self.Get()) {
            manager->SetPause(false);
            (void)Engine::Scenes().LoadSceneAsync(sceneName);
        }
    });
}

void GameManager::RestartCurrentLevel() {
    Engine::Time::SetTimeScale(1.0f);
    SetPause(false);
    UI::UIManager* manager = _uiManager.Get();
    if (UI::Popups::LoadingScreen* loading = _loadingScreen.Get(); manager && loading) {
        manager->ShowScreenInstant(*loading);
    }
    (void)Engine::Scenes().LoadSceneAsync(Engine::Scenes().ActiveBuildIndex());
}

void GameManager::StartNextLevel() {
    Data::LevelData* next = _selectedLevel ? _selectedLevel->GetNextLevel() : nullptr;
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
    _isPlaying = buildIndex > 1;
}

void GameManager::GameplayOnPlayerWon() {
    Engine::Time::SetTimeScale(0.0f);
}

void GameManager::GameplayOnPlayerLost() {
    Engine::Time::SetTimeScale(0.0f);
}

} // namespace Core
