/*
 * Connects the PlayerWon event to the shared counter. Each win calls Count1 with no condition of
 * its own, so the rules on finished achievements and watched replays are those of Count1.
 */
#include "achievements/ParkBusTimesAchievement.hpp"

#include "core/EventManager.hpp"

namespace Achievements {

void ParkBusTimesAchievement::SubscribeToEvents() {
    ::Core::EventManager::Gameplay::PlayerWon.Subscribe(this, &ParkBusTimesAchievement::GameplayOnPlayerWon);
}

void ParkBusTimesAchievement::UnSubscribeFromEvents() {
    ::Core::EventManager::Gameplay::PlayerWon.Unsubscribe(this,
                                                          &ParkBusTimesAchievement::GameplayOnPlayerWon);
}

void ParkBusTimesAchievement::GameplayOnPlayerWon() {
    Count1();
}

REGISTER_ASSET(ParkBusTimesAchievement)

} // namespace Achievements
