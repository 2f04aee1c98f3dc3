#include "core/GameManager.hpp"

#include "core/EventManager.hpp"
#include "platform/assets/ComponentRegistry.hpp"
#include "platform/engine/SceneManager.hpp"
#include "platform/engine/Time.hpp"
#include "platform/input/Input.hpp"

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
