#pragma once

namespace Variables {

/// The identifiers under which the composition root binds the game's six variables. The settings
/// group counts from 0, the gameplay group from 20; the values are fixed.
enum class VariableInstallId {
    SoundsVolume = 0,
    MusicVolume = 1,
    AmbientEnabled = 2,
    LevelStarsAmount = 20,
    LevelPlayTime = 21,
    ParkingTimer = 22,
};

} // namespace Variables
