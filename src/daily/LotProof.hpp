#pragma once

#include <memory>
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

/// DriveLayout played a slice at a time, so a game can go on drawing its frames meanwhile: the
/// run's world lives between the calls and is current only inside them (the caller's world and
/// context are current again when each call returns). However the run is cut into slices, it is
/// the same run, frame for frame, as DriveLayout's. Holds references to the templates and
/// `assets`; they must outlive it.
class LayoutDrive {
public:
    /// Builds the run's world with the lot and the bus at its spawn point.
    LayoutDrive(const Engine::ObjectTemplate& layout, const Engine::ObjectTemplate& bus,
                Engine::AssetDatabase& assets, double parkingSeconds);
    ~LayoutDrive();
    LayoutDrive(const LayoutDrive&) = delete;
    LayoutDrive& operator=(const LayoutDrive&) = delete;

    /// Plays up to `frames` more frames (1/60 s of game time each). True once the run is over:
    /// won, lost, or given up after MAX_PROOF_SECONDS; from then on it plays nothing.
    bool Play(int frames);
    bool Over() const;
    /// How the run went: complete once Over.
    const BusRun& Result() const;

private:
    struct Run;
    void Build(const Engine::ObjectTemplate& layout, const Engine::ObjectTemplate& bus,
               Engine::AssetDatabase& assets, double parkingSeconds);

    std::unique_ptr<Run> _run;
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
