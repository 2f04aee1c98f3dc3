/*
 * Loads the authored tuning values over the defaults in the header and rejects unusable durations.
 */
#include "core/GameSettings.hpp"

namespace Settings {

void GameSettings::LoadFields(const Engine::JsonFields& fields) {
    fields.Read("_minGameLoadTime", _minGameLoadTime);
    fields.Read("_collisionDetectionCooldown", _collisionDetectionCooldown);
    fields.Read("_parkingSensorEnabled", _parkingSensorEnabled);
    fields.Read("_menuDemoEnabled", _menuDemoEnabled);
    // The negated test also catches NaN, for which every comparison is false: 0 passes, while -1
    // and NaN fail.
    if (!(_minGameLoadTime >= 0.0f)) {
        fields.Fail("_minGameLoadTime", "a number of seconds, 0 or more");
    }
    if (!(_collisionDetectionCooldown >= 0.0f)) {
        fields.Fail("_collisionDetectionCooldown", "a number of seconds, 0 or more");
    }
}

REGISTER_ASSET(GameSettings)

} // namespace Settings
