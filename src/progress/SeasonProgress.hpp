#pragma once

#include <cstddef>
#include <optional>
#include <span>

namespace Data {

/// A level's two records as a season's progress reads them: the stars won (0 for none) and the
/// best time in whole seconds (0 or less for none).
struct LevelRecords {
    int Stars = 0;
    int BestTime = -1;
};

/// How far the player has come in a season. Every level of every season is open to play; what
/// the season shows is its stars and where the player goes on from.
struct SeasonProgress {
    static constexpr int STARS_PER_LEVEL = 3;

    /// The stars won over the season's levels, and the most it has (three a level).
    int Stars = 0;
    int MaxStars = 0;
    /// The level to offer first, by its place in play order: the first without a best time, or
    /// the last once every level has one; none for a season without levels.
    std::optional<size_t> Preselected;

    /// The share of the stars won, 0 to 1 in single precision (0 without levels).
    float Fill() const;
    /// Every star of the season is won.
    bool Finished() const { return Stars >= MaxStars; }

    /// The progress of a season whose levels, in play order, have these records.
    static SeasonProgress Of(std::span<const LevelRecords> levels);
};

} // namespace Data
