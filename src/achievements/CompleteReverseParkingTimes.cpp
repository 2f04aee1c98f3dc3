/*
 * Listens for won levels and passes on to the shared counter only those where the selected level
 * is a reverse-parking one.
 */
#include "achievements/CompleteReverseParkingTimes.hpp"

#include "core/EventManager.hpp"
#include "core/GameManager.hpp"
#include "progress/LevelData.hpp"

namespace Achievements {

void CompleteReverseParkingTimes::SubscribeToEvents() {
    ::Core::EventManager::Gameplay::PlayerWon.Subscribe(this,
                                                        &CompleteReverseParkingTimes::GameplayOnPlayerWon);
}

void CompleteReverseParkingTimes::UnSubscribeFromEvents() {
    ::Core::EventManager::Gameplay::PlayerWon.Unsubscribe(this,
                                                          &CompleteReverseParkingTimes::GameplayOnPlayerWon);
}

void CompleteReverseParkingTimes::GameplayOnPlayerWon() {
    if (IsDone()) {
        return;
    }
    // The event carries no level, so the handler asks GameManager for the selected one. With none
    // selected, the win is not counted.
    Data::LevelData* level = ::Core::GameManager::SelectedLevel();
    if (!level || !level->IsReverseParking()) {
        return;
    }
    Count1();
}

REGISTER_ASSET(CompleteReverseParkingTimes)

} // namespace Achievements
