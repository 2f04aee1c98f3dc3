#pragma once

namespace Engine {
class World;
}

namespace Core {

/// Whether the attempt being played is the player's own or a kept replay the player watches
/// ("watching"). While watching, nothing of the level counts for the player: a win or a loss
/// writes no level record (so no season progress either), counts no achievement or statistic
/// (play time, collisions, parks), keeps no ghost and no replay, and no ad is shown. Every
/// place that writes or counts something of a level asks `RecordsCount()`, so they all follow
/// the one switch.
///
/// The switch is the world's own (kept among its local state): two worlds in one process never
/// share it; the checks read the current world's. It is turned on as the watch starts
/// (before the level loads) and off once the menu scene is up again. Main thread only.
class Watching {
public:
    /// False while the current world watches a replay; true otherwise (no world current too).
    static bool RecordsCount();
    /// The current world watches a replay.
    static bool IsOn();

    /// From now on `world` watches a replay.
    static void Begin(Engine::World& world);
    /// `world` watches no more; true when it was watching.
    static bool End(Engine::World& world);
};

} // namespace Core
