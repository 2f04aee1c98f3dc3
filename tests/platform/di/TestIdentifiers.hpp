#pragma once

// Identifier enums shaped like the game's own, kept in the tests so the container is checked on its own.
namespace DiTest {

enum class LinkId { PrivacyPolicy = 0, TermsOfUse = 1 };

enum class VariableInstallId {
    SoundsVolume = 0,
    MusicVolume = 1,
    AmbientEnabled = 2,
    LevelStarsAmount = 20,
    LevelPlayTime = 21,
    ParkingTimer = 22,
};

} // namespace DiTest
