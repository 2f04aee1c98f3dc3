/*
 * Turns a season's level records into star totals and the level to offer next.
 */
#include "progress/SeasonProgress.hpp"

namespace Data {

float SeasonProgress::Fill() const {
    return MaxStars > 0 ? static_cast<float>(Stars) / static_cast<float>(MaxStars) : 0.0f;
}

SeasonProgress SeasonProgress::Of(std::span<const LevelRecords> levels) {
    SeasonProgress progress;
    progress.MaxStars = STARS_PER_LEVEL * static_cast<int>(levels.size());
    for (const LevelRecords& level : levels) {
        progress.Stars += level.Stars;
    }
    // Best times 40, -1, 30 preselect index 1. The loop ends once a value is set, and an index of
    // 0 counts as set.
    for (size_t i = 0; i < levels.size() && !progress.Preselected; ++i) {
        if (levels[i].BestTime <= 0) {
            progress.Preselected = i;
        }
    }
    if (!progress.Preselected && !levels.empty()) {
        progress.Preselected = levels.size() - 1;
    }
    return progress;
}

} // namespace Data
