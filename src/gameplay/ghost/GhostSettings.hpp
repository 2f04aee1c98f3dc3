#pragma once

namespace Gameplay::Ghost {

/// The player's "ghost" setting: whether the ghost of the best run drives beside the bus (and the
/// HUD shows the gap to it). Kept in the preference store under GHOST_PP_KEY as 1 or 0; on when
/// nothing (or something that is not a number) is stored. Runs are recorded, and a new best kept,
/// either way. Main thread only.
class GhostSettings {
public:
    GhostSettings() = delete;

    static constexpr const char* GHOST_PP_KEY = "ghost";

    /// The stored setting; on without a preference store.
    static bool Enabled();
    /// Stores the setting (written through at once); nothing without a preference store.
    static void SetEnabled(bool enabled);
};

} // namespace Gameplay::Ghost
