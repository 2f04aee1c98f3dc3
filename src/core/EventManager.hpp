#pragma once

#include "core/Event.hpp"

namespace Core {

/// The game's process-wide notifications, through which one part tells the others that something
/// happened without knowing them. A static holder with no instances. Every event starts with no
/// listeners and keeps its list for the whole run: scene changes do not clear it, so components
/// subscribe at creation and unsubscribe at destruction, services at start-up and disposal.
///
/// Subscribe through the event (`EventManager::Gameplay::PlayerWon.Subscribe(this,
/// &LevelSoundManager::GameplayOnPlayerWon)`) and raise through its `On` operation, which passes
/// its argument unchanged to every listener and does nothing when nobody listens.
class EventManager {
public:
    EventManager() = delete;

    /// The application gained (true) or lost (false) focus; raised after the game's own pause
    /// decision.
    static Event<bool> ApplicationFocus;
    static void OnApplicationFocus(bool isFocused);

    class Gameplay {
    public:
        Gameplay() = delete;

        /// A level began; listeners reset their per-level display state.
        static Event<> LevelStarted;
        /// The game was paused (true) or resumed (false).
        static Event<bool> PauseChanged;
        /// A collision took the last star.
        static Event<> PlayerLost;
        /// The parking timer ran out; raised after the level's records are written.
        static Event<> PlayerWon;
        /// A collision was counted.
        static Event<> PlayerCollided;

        static void OnLevelStarted();
        static void OnPauseChanged(bool isPaused);
        static void OnPlayerLost();
        static void OnPlayerWon();
        static void OnPlayerCollided();
    };

    class UI {
    public:
        UI() = delete;

        /// The main menu started to show.
        static Event<> MainMenuOpened;
        /// The gameplay HUD has been shown (raised a short while after it appears).
        static Event<> GameplayUIOpened;

        static void OnMainMenuOpened();
        static void OnGameplayUIOpened();
    };

    class Ads {
    public:
        Ads() = delete;

        /// A full-screen ad or promotion became visible (true) or was hidden (false).
        static Event<bool> AdVisibilityChanged;

        static void OnAdVisibilityChanged(bool isVisible);
    };
};

} // namespace Core
