#pragma once

#include <string>
#include <vector>

namespace Engine {
class AssetDatabase;
class ObjectTemplate;
} // namespace Engine

namespace Daily {

/// How the autopilot did with one bus in a lot.
struct BusRun {
    /// Parked and counted down without touching anything.
    bool Won = false;
    /// Solid contacts of the bus (either half) with anything in the lot.
    int Hits = 0;
    /// Seconds from the start to the end of the parking countdown (while won), as the level's
    /// play time counts them.
    double Seconds = 0.0;
    /// The autopilot's plans: the first and every one made again after drifting off the way.
    int Plans = 0;
    /// Why it was not won (empty when it was).
    std::string Problem;
};

/// Plays `layout` (a layout template as ProofLayout writes it) with the autopilot driving `bus`
/// (a bus template of the catalogue), in a world of its own: physics, no window, no sound, no
/// level controller, no records, nothing the game's hub hears. The bus starts at the layout's
/// spawn point; the run is won as the game wins a level (placed, standing still for the whole
/// parking countdown, `parkingSeconds`) and lost at its first contact with anything solid, which
/// is stricter than the game's star count: a won run keeps all three stars. Gives up after
/// `MAX_SECONDS` of play. Same layout and bus, same run.
BusRun DriveLayout(const Engine::ObjectTemplate& layout, const Engine::ObjectTemplate& bus,
                   Engine::AssetDatabase& assets, double parkingSeconds);

/// The longest run the proof plays, seconds of game time.
constexpr double MAX_PROOF_SECONDS = 120.0;

} // namespace Daily
