#pragma once

#include "platform/assets/AssetRegistry.hpp"

namespace Settings {

/// Game-wide tuning, authored as a data asset.
class GameSettings final : public Engine::Asset {
    BUSBAY_ASSET(GameSettings)
public:
    /// The least time, in seconds, between the start of the start-up scene and the menu load.
    float MinGameLoadTime() const { return _minGameLoadTime; }
    /// Seconds after a counted collision during which the same obstacle counts no other.
    float CollisionDetectionCooldown() const { return _collisionDetectionCooldown; }
    /// Whether the bus's parking sensor beeps and shows its arc (on unless authored off).
    bool ParkingSensorEnabled() const { return _parkingSensorEnabled; }
    /// Whether the autopilot plays the levels behind the main menu (on unless authored off).
    bool MenuDemoEnabled() const { return _menuDemoEnabled; }

    void LoadFields(const Engine::JsonFields& fields) override;

private:
    float _minGameLoadTime = 1.0f;
    float _collisionDetectionCooldown = 3.0f;
    bool _parkingSensorEnabled = true;
    bool _menuDemoEnabled = true;
};

} // namespace Settings
