/*
 * Connects the PlayerCollided event to the shared counter. Between subscribing and unsubscribing,
 * each event calls Count1, which decides whether it counts and marks the achievement done at the
 * target.
 */
#include "achievements/CollidedTimesAchievement.hpp"

#include "core/EventManager.hpp"

namespace Achievements {

void CollidedTimesAchievement::SubscribeToEvents() {
    ::Core::EventManager::Gameplay::PlayerCollided.Subscribe(
        this, &CollidedTimesAchievement::GameplayOnPlayerCollided);
}

void CollidedTimesAchievement::UnSubscribeFromEvents() {
    ::Core::EventManager::Gameplay::PlayerCollided.Unsubscribe(
        this, &CollidedTimesAchievement::GameplayOnPlayerCollided);
}

void CollidedTimesAchievement::GameplayOnPlayerCollided() {
    Count1();
}

REGISTER_ASSET(CollidedTimesAchievement)

} // namespace Achievements
