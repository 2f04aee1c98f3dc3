/*
 * Loads a level's catalogue entry and keeps the player's star count and best time for it in the
 * save store. Both records hang on the save id, so they do not depend on the level's name or
 * scene. Calls on a level use cached keys and the static ones build a key from a bare id, but both
 * read through the same two helpers. After a win, stars must be recorded before the time, because
 * a higher star count clears the stored time.
 */
#include "progress/LevelData.hpp"
#include "platform/assets/AssetDatabase.hpp"
#include "platform/assets/LoadContext.hpp"
#include "platform/engine/Log.hpp"
#include "platform/engine/MessageText.hpp"
#include "progress/LevelsSeasonData.hpp"
#include "progress/saving/DataSaver.hpp"
#include "progress/saving/SerializedValue.hpp"

#include <algorithm>
#include <string>
#include <vector>

namespace Data {

using Services::DataSaving::DataSaver;

void LevelData::LoadFields(const Engine::JsonFields& fields) {
    fields.Require("_saveId", _saveId);
    // The save id is the only part of the record keys that differs between levels, so without one
    // their records could not be told apart.
    if (_saveId.empty()) {
        fields.Fail("_saveId", "a non-empty save id");
    }
    fields.Require("_sceneName", _sceneName);
    // Playing a level loads its scene by name: one missing from the build list would leave
    // the game behind the loading screen for good.
    Engine::AssetDatabase* assets =
        fields.Context() ? fields.Context()->Assets() : Engine::AssetDatabase::Current();
    // (A catalogue read on its own, without a game around it, has no build list to check.)
    if (assets && assets->Exists("scenes/build.json")) {
        std::vector<std::string> scenes = assets->BuildList();
        if (std::find(scenes.begin(), scenes.end(), _sceneName) == scenes.end()) {
            std::string known;
            for (const std::string& scene : scenes) {
                known += (known.empty() ? "" : ", ") + scene;
            }
            fields.Fail("_sceneName", "the name of a scene in scenes/build.json (" + known + "), not " +
                                          Engine::QuoteInput(_sceneName));
        }
    }
    fields.Read("_name", _name);
    fields.Read("_isReverseParking", _isReverseParking);
    fields.Read("_parTime", _parTime);
    if (_parTime < 0) {
        fields.Fail("_parTime", "a par time of 0 (none) or more whole seconds");
    }
}

namespace {

// For the id "7" the star key is "bt7st" and the best time key "st7bt". Records already saved are
// found by these exact texts, so changing either would lose them.
std::string StarKeyOf(const std::string& saveId) {
    return "bt" + saveId + "st";
}
std::string BestTimeKeyOf(const std::string& saveId) {
    return "st" + saveId + "bt";
}

int RecordedStarsAt(const LevelData::LevelSaveKey& key) {
    auto value = DataSaver::GetValueCustomKey(&key);
    return value ? value->AsInt() : 0;
}
// A missing record reads as -1, the same value TrySetRecordedStars stores to clear a time, so both
// cases look alike to callers.
int BestTimeAt(const LevelData::LevelSaveKey& key) {
    auto value = DataSaver::GetValueCustomKey(&key);
    return value ? value->AsInt() : -1;
}

} // namespace

// Built on first use, when the save id has been loaded, and then kept; a later change of the id
// would not reach it.
const LevelData::LevelSaveKey& LevelData::StarSaveKey() {
    if (!_starSaveKey) {
        _starSaveKey = std::make_unique<LevelSaveKey>(TYPE_NAME, StarKeyOf(_saveId));
    }
    return *_starSaveKey;
}

const LevelData::LevelSaveKey& LevelData::BestTimeSaveKey() {
    if (!_bestTimeSaveKey) {
        _bestTimeSaveKey = std::make_unique<LevelSaveKey>(TYPE_NAME, BestTimeKeyOf(_saveId));
    }
    return *_bestTimeSaveKey;
}

int LevelData::RecordedStarsOf(const std::string& saveId) {
    return RecordedStarsAt(LevelSaveKey(TYPE_NAME, StarKeyOf(saveId)));
}

int LevelData::BestTimeOf(const std::string& saveId) {
    return BestTimeAt(LevelSaveKey(TYPE_NAME, BestTimeKeyOf(saveId)));
}

int LevelData::GetRecordedStars() {
    return RecordedStarsAt(StarSaveKey());
}

int LevelData::GetBestTime() {
    return BestTimeAt(BestTimeSaveKey());
}

// An equal count is accepted and keeps the time. With 2 stars recorded, 3 clears the time and is
// stored, 2 is stored again, and 1 returns false and changes nothing.
bool LevelData::TrySetRecordedStars(int stars) {
    int recorded = GetRecordedStars();
    if (recorded < stars) {
        // The stored time belonged to a lower star count.
        SetBestTimeRaw(-1);
    }
    if (stars < recorded) {
        return false;
    }
    DataSaver::SetValueCustomKey(&StarSaveKey(), Services::SerializedValueTypes::MakeValue(int32_t{stars}));
    RaiseDataUpdated();
    return true;
}

void LevelData::SetBestTime(int seconds) {
    int best = GetBestTime();
    // Only a positive stored time can turn a new one away: against 40, both 45 and 40 are ignored
    // and 38 is stored.
    if (best > 0 && seconds >= best) {
        return;
    }
    SetBestTimeRaw(seconds);
    RaiseDataUpdated();
}

// Raises no event, so TrySetRecordedStars can clear the time and store the stars before listeners
// hear of either.
void LevelData::SetBestTimeRaw(int seconds) {
    DataSaver::SetValueCustomKey(&BestTimeSaveKey(),
                                 Services::SerializedValueTypes::MakeValue(int32_t{seconds}));
}

void LevelData::RaiseDataUpdated() {
    try {
        DataUpdated.Raise();
    } catch (...) {
        // A listener's failure never reaches the one who won; the record is already stored.
        Engine::Log::CaughtError("A listener of the level " + SaveId() + "'s records failed");
    }
}

// Finds this level in its season by address. The result is null without a season, when the season
// does not list the level, and for the last one.
LevelData* LevelData::GetNextLevel() const {
    if (!_season) {
        return nullptr;
    }
    const auto& levels = _season->Levels();
    auto it = std::find(levels.begin(), levels.end(), this);
    // The order matters: stepping past end() is undefined, so the first test must rule it out.
    if (it == levels.end() || it + 1 == levels.end()) {
        return nullptr;
    }
    return *(it + 1);
}

REGISTER_ASSET(LevelData)

} // namespace Data
