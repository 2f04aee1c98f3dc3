#pragma once

#include "platform/engine/Behaviour.hpp"

namespace Settings {
class GameSettings;
} // namespace Settings

namespace Core {

/// In the start-up scene: waits until the start-up services are ready and at least
/// `MinGameLoadTime` seconds (wall clock) have passed since its first frame, then loads the menu
/// scene asynchronously. When the services take longer than that, no time is added.
class GameLoader final : public Engine::Behaviour {
    BUSBAY_COMPONENT(GameLoader)
public:
    /// Takes the game settings; throws the container's resolution error when none are bound.
    void Inject(const Engine::DiContainer& container) override;

protected:
    void Start() override;

private:
    Engine::Coroutine Load();

    const Settings::GameSettings* _gameSettings = nullptr;
};

} // namespace Core
