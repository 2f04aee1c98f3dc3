/*
 * Gives the process-wide events their storage and forwards each `On` operation to the Raise of its
 * own event. No state is kept here besides the events, and nothing is filtered or remembered. A
 * listener that subscribes late therefore learns nothing of earlier notifications from these
 * operations.
 */
#include "core/EventManager.hpp"

namespace Core {

// Constant-initialised, so a static initialiser elsewhere may already subscribe.
constinit Event<bool> EventManager::ApplicationFocus;

constinit Event<> EventManager::Gameplay::LevelStarted;
constinit Event<bool> EventManager::Gameplay::PauseChanged;
constinit Event<> EventManager::Gameplay::PlayerLost;
constinit Event<> EventManager::Gameplay::PlayerWon;
constinit Event<> EventManager::Gameplay::PlayerCollided;

constinit Event<> EventManager::UI::MainMenuOpened;
constinit Event<> EventManager::UI::GameplayUIOpened;

constinit Event<bool> EventManager::Ads::AdVisibilityChanged;

// GameManager calls this after its own pause decision, so when lost focus pauses the game,
// PauseChanged(true) is raised before ApplicationFocus(false).
void EventManager::OnApplicationFocus(bool isFocused) {
    ApplicationFocus.Raise(isFocused);
}

void EventManager::Gameplay::OnLevelStarted() {
    LevelStarted.Raise();
}
// GameManager::SetPause calls this without comparing states, so listeners must accept the same
// value twice in a row.
void EventManager::Gameplay::OnPauseChanged(bool isPaused) {
    PauseChanged.Raise(isPaused);
}
void EventManager::Gameplay::OnPlayerLost() {
    PlayerLost.Raise();
}
void EventManager::Gameplay::OnPlayerWon() {
    PlayerWon.Raise();
}
void EventManager::Gameplay::OnPlayerCollided() {
    PlayerCollided.Raise();
}

void EventManager::UI::OnMainMenuOpened() {
    MainMenuOpened.Raise();
}
void EventManager::UI::OnGameplayUIOpened() {
    GameplayUIOpened.Raise();
}

void EventManager::Ads::OnAdVisibilityChanged(bool isVisible) {
    AdVisibilityChanged.Raise(isVisible);
}

} // namespace Core
