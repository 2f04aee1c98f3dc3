#pragma once

#include "platform/assets/AssetRegistry.hpp"
#include "platform/assets/LocalizedString.hpp"
#include "progress/SeasonProgress.hpp"

#include <vector>

namespace Data {

class LevelData;

/// A season: levels in play order.
class LevelsSeasonData final : public Engine::Asset {
    BUSBAY_ASSET(LevelsSeasonData)
public:
    void LoadFields(const Engine::JsonFields& fields) override;

    std::string Name() const { return _name.Text(); }
    /// The levels themselves, in play order; reading them makes this season theirs.
    const std::vector<LevelData*>& Levels();
    /// How far the player has come in the season, from its levels' records as they stand.
    SeasonProgress Progress() const;

private:
    Engine::LocalizedString _name;
    std::vector<LevelData*> _levels;
};

} // namespace Data
