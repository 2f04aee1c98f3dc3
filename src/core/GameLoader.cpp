/*
 * Holds the start-up scene until the services are ready and a minimum time has passed, then loads
 * scene 1. Start launches one coroutine that does both waits in turn. It learns of readiness by
 * polling ServiceInitializer's static flag, so it needs no reference to that object.
 */
#include "core/GameLoader.hpp"

#include "core/GameSettings.hpp"
#include "core/ServiceInitializer.hpp"
#include "platform/assets/ComponentRegistry.hpp"
#include "platform/di/DiContainer.hpp"
#include "platform/engine/SceneManager.hpp"
#include "platform/engine/Time.hpp"

#include <algorithm>
#include <chrono>

namespace Core {
namespace {

/// The longest remaining wait, in seconds.
constexpr float MAX_WAIT = 100000.0f;

} // namespace

void GameLoader::Inject(const Engine::DiContainer& container) {
    _gameSettings = &container.Resolve<Settings::GameSettings>();
}

void GameLoader::Start() {
    StartCoroutine(Load());
}

Engine::Coroutine GameLoader::Load() {
    auto loadStart = Engine::Time::LocalNow();
    co_await Engine::WaitUntil([] { return ServiceInitializer::AreServicesInitialized(); });
    double elapsed = std::chrono::duration<double>(Engine::Time::LocalNow() - loadStart).count();
    double minimum = _gameSettings ? _gameSettings->MinGameLoadTime() : 0.0;
    // With a minimum of 1.0 s, services ready after 0.4 s leave 0.6 s to wait; after 2.5 s the
    // difference is -1.5, which clamps to 0 and skips the wait.
    float remaining = std::clamp(static_cast<float>(minimum - elapsed), 0.0f, MAX_WAIT);
    if (remaining > 0.0f) {
        // The time scale is 1 here: scaled seconds are real ones.
        co_await Engine::WaitForSeconds{remaining};
    }
    (void)Engine::Scenes().LoadSceneAsync(1);
}

REGISTER_COMPONENT(GameLoader)

} // namespace Core
