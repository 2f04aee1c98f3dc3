/*
 * Loads a season's ordered levels, hands them out, and gathers their saved records into the
 * season's progress.
 */
#include "progress/LevelsSeasonData.hpp"

#include "platform/assets/LoadContext.hpp"
#include "progress/LevelData.hpp"

namespace Data {

void LevelsSeasonData::LoadFields(const Engine::JsonFields& fields) {
    fields.Read("_name", _name);
    fields.Read("_levels", _levels);
    if (_levels.empty()) {
        fields.Fail("_levels", "a list of at least one level");
    }
    for (size_t i = 0; i < _levels.size(); ++i) {
        if (!_levels[i]) {
            fields.At("_levels").Fail(std::to_string(i), "the id of a level, not null");
        }
    }
}

const std::vector<LevelData*>& LevelsSeasonData::Levels() {
    // Repeated on each call, so a level listed in two seasons belongs to the one whose Levels()
    // ran last.
    for (LevelData* level : _levels) {
        level->SetSeason(this);
    }
    return _levels;
}

SeasonProgress LevelsSeasonData::Progress() const {
    std::vector<LevelRecords> records;
    records.reserve(_levels.size());
    // Records are read afresh in play order, since SeasonProgress reports Preselected as an index
    // into it.
    for (LevelData* level : _levels) {
        records.push_back({level->GetRecordedStars(), level->GetBestTime()});
    }
    return SeasonProgress::Of(records);
}

REGISTER_ASSET(LevelsSeasonData)

} // namespace Data
