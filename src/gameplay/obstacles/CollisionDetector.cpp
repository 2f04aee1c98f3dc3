/*
 * Filters physics contacts down to counted hits. A contact passes if no cooldown is running and
 * the other object carries the player tag; it then starts the cooldown and is announced locally
 * and on the event hub.
 */
#include "gameplay/obstacles/CollisionDetector.hpp"

#include "core/EventManager.hpp"
#include "core/GameSettings.hpp"
#include "platform/assets/ComponentRegistry.hpp"
#include "platform/assets/LoadContext.hpp"
#include "platform/di/DiContainer.hpp"
#include "platform/engine/GameObject.hpp"
#include "platform/physics/Contact.hpp"

#include <stdexcept>

namespace Gameplay::Obstacles {

void CollisionDetector::LoadFields(const Engine::JsonFields& fields) {
    fields.Read("_playerTag", _playerTag);
}

void CollisionDetector::Inject(const Engine::DiContainer& container) {
    _settings = container.TryResolve<Settings::GameSettings>();
}

void CollisionDetector::OnEnable() {
    // Enabling the object again ends a cooldown early, so the next hit counts at once.
    _hasBeenCollidedWith = false;
}

void CollisionDetector::OnCollisionEnter(const Engine::CollisionContact& contact) {
    if (_hasBeenCollidedWith) {
        return;
    }
    if (contact.OtherObject == nullptr || !contact.OtherObject->CompareTag(_playerTag.Name())) {
        return;
    }
    // Missing settings are tolerated until the first hit that would count.
    if (_settings == nullptr) {
        throw std::logic_error("CollisionDetector on " + Name() + " has no game settings for its cooldown");
    }
    // Set before the events are raised, so listeners already see HasBeenCollidedWith as true.
    _hasBeenCollidedWith = true;
    StartCoroutine(Cooldown());
    Triggered.Raise();
    Core::EventManager::Gameplay::OnPlayerCollided();
}

Engine::Coroutine CollisionDetector::Cooldown() {
    co_await Engine::WaitForSeconds{_settings->CollisionDetectionCooldown()};
    _hasBeenCollidedWith = false;
}

REGISTER_COMPONENT(CollisionDetector)

} // namespace Gameplay::Obstacles
