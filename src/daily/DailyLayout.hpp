#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace Daily {

/// What the day's lot asks of the driver.
enum class LotKind {
    /// Straight up the lot into a bay ahead.
    Straight,
    /// Up the lot, then a quarter turn into a bay across it.
    Turn,
    /// Past the bay, then backwards into it: a reverse-parking level.
    Reverse,
};

/// One thing standing in the lot. Lengths in whole centimetres, turns in whole degrees, so a lot
/// is the same on every machine; they become metres only when written.
struct LotThing {
    enum class Kind { Car, ParkedBus, Pillar, Cone };
    Kind What = Kind::Car;
    std::string Name;
    int X = 0;
    int Z = 0;
    int Yaw = 0;
    /// Cars: an index into the car colours.
    int Colour = 0;
};

/// A barrier across the lot, its post at the west wall, its arm lifting while the bus is under it.
struct LotGate {
    int X = 0;
    int Z = 0;
    int Width = 0;
};

/// A daily lot as laid out: a walled rectangle of asphalt, the bus's spawn, one regular bay (as
/// generous as the shipped ones: 4.6 m by 20 m), what stands in the lot and maybe a gate.
struct DailyLayout {
    uint64_t Seed = 0;
    /// "day", "depot" or "night" (the WorldLook).
    std::string Look = "day";
    LotKind Kind = LotKind::Straight;
    /// The x axis was mirrored (a right turn became a left one).
    bool Mirrored = false;
    /// The asphalt: [X0, X1] x [Z0, Z1], centimetres.
    int X0 = 0, X1 = 0, Z0 = 0, Z1 = 0;
    int SpawnX = 0, SpawnZ = 0;
    int BayX = 0, BayZ = 0, BayYaw = 0;
    std::vector<LotThing> Things;
    std::optional<LotGate> Gate;
    /// The arrow that points the way, and the distance to the bus at which it hides.
    int ArrowX = 0, ArrowZ = 0, ArrowHide = 10;

    bool IsReverseParking() const { return Kind == LotKind::Reverse; }
};

/// Lays out the lot of `seed` in `look` ("day" and "night" lots are dressed with parked cars and
/// cones, "depot" ones with parked buses and pillars). Whole-number arithmetic only: the same seed
/// gives the same lot everywhere.
DailyLayout MakeLayout(uint64_t seed, const std::string& look);

/// The level scene of `layout` as the game plays it: the level's root (LevelRoot, LevelInput,
/// RouteHint, WorldLook) with the layout `Level/Daily` below it, the follow camera and the level's
/// sound, as the shipped level scenes are made. `levelAsset` is the layout's catalogue entry
/// (`catalogue/levels/<id>`).
nlohmann::json LevelScene(const DailyLayout& layout, const std::string& levelAsset);

/// The layout alone as an object template, for the autopilot's proof: no LevelObject (the proof
/// adds its own), nothing that counts a collision, sounds an alarm or points the way, no cameras;
/// paths relative to its root. Its geometry is the level scene's, piece for piece.
nlohmann::json ProofLayout(const DailyLayout& layout);

/// The layout's catalogue entry (a LevelData asset).
nlohmann::json CatalogueEntry(const DailyLayout& layout, const std::string& levelId,
                              const std::string& sceneName, int parSeconds);

/// The text of an asset file as the game's tools write them: indented by one, ending in a newline.
std::string AssetText(const nlohmann::json& json);

} // namespace Daily
