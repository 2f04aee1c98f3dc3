#pragma once

#include "core/Event.hpp"
#include "core/IPlayableLevel.hpp"
#include "platform/assets/AssetRegistry.hpp"
#include "platform/assets/LocalizedString.hpp"
#include "progress/saving/IDataSaveKey.hpp"

#include <memory>
#include <string>

namespace Data {

class LevelsSeasonData;

/// A level: its scene, its name, whether the bus goes in backwards, and the player's two
/// records for it in the save store (best stars 0..3, best time in whole seconds, -1 for none).
class LevelData final : public Engine::Asset, public Core::IPlayableLevel {
    BUSBAY_ASSET(LevelData)
public:
    /// One of the two addresses of a level's records in the save store.
    class LevelSaveKey final : public Services::DataSaving::IDataSaveKey {
    public:
        LevelSaveKey(std::string id, std::string key)
            : _id(std::move(id))
            , _key(std::move(key)) {}
        std::string GetDataSaveID() const override { return _id; }
        std::string GetDataSaveKey() const override { return _key; }

    private:
        std::string _id;
        std::string _key;
    };

    void LoadFields(const Engine::JsonFields& fields) override;

    const std::string& SaveId() const { return _saveId; }
    const std::string& SceneName() const override { return _sceneName; }
    /// The level's name in the current language.
    std::string Name() const { return _name.Text(); }
    bool IsReverseParking() const { return _isReverseParking; }
    /// The level's par time in whole seconds (the autopilot's winning time, authored as
    /// "_parTime" by tools/refresh-par-times), 0 when the level has none.
    int ParTime() const { return _parTime; }
    /// The season that last listed this level, or null.
    LevelsSeasonData* Season() const { return _season; }
    void SetSeason(LevelsSeasonData* season) { _season = season; }

    /// Stars: key type "LevelData", key value "bt" + save id + "st". Made on first use.
    const LevelSaveKey& StarSaveKey();
    /// Best time: key type "LevelData", key value "st" + save id + "bt". Made on first use.
    const LevelSaveKey& BestTimeSaveKey();

    /// The stars and the best time stored for the level whose save id is `saveId`, as
    /// GetRecordedStars and GetBestTime read them, with no level asset at hand (a daily lot
    /// before it is made): 0 stars and -1 when none are stored.
    static int RecordedStarsOf(const std::string& saveId);
    static int BestTimeOf(const std::string& saveId);

    /// The stored star count, 0 when none is stored.
    int GetRecordedStars();
    /// Offers a won run's stars; true when they were stored (at least the recorded count).
    /// More stars than recorded first reset the best time to -1.
    bool TrySetRecordedStars(int stars);
    /// The stored best time in seconds, -1 when none is stored.
    int GetBestTime();
    /// Offers a won run's time in whole seconds; stored when it improves the record.
    void SetBestTime(int seconds);
    /// The level after this one in its season, or null (also when no season listed it yet).
    LevelData* GetNextLevel() const;
    Core::IPlayableLevel* NextPlayableLevel() const override { return GetNextLevel(); }
    LevelData* Record() override { return this; }

    /// Raised after the level's records were written. Failures of listeners are dropped.
    Core::Event<> DataUpdated;

private:
    void SetBestTimeRaw(int seconds);
    void RaiseDataUpdated();

    std::string _saveId;
    std::string _sceneName;
    Engine::LocalizedString _name;
    bool _isReverseParking = false;
    int _parTime = 0;
    LevelsSeasonData* _season = nullptr;
    std::unique_ptr<LevelSaveKey> _starSaveKey;
    std::unique_ptr<LevelSaveKey> _bestTimeSaveKey;
};

} // namespace Data
