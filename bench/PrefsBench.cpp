#include "HeadlessRuns.hpp"
#include "core/ServiceInitializer.hpp"
#include "platform/assets/AssetDatabase.hpp"
#include "platform/engine/Clock.hpp"
#include "platform/engine/GameObject.hpp"
#include "platform/engine/Log.hpp"
#include "platform/engine/World.hpp"
#include "platform/prefs/PreferenceStore.hpp"
#include "progress/LevelData.hpp"
#include "progress/saving/DataSaver.hpp"
#include "progress/saving/DataSaverData.hpp"
#include "progress/saving/PrefsEncrypted.hpp"
#include "progress/saving/SerializedValueBase.hpp"
#include "progress/saving/StringEncryptor.hpp"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace {

using namespace Services::DataSaving;
using Services::SerializedValueTypes::MakeValue;

constexpr int LEVELS = 300;

using RecordKey = Data::LevelData::LevelSaveKey;

std::string LevelId(int i) {
    return "s" + std::to_string(i / 20 + 1) + "-" + std::to_string(i % 20 + 1);
}

/// A running encrypted save store on a real preference file, holding 300 levels' records.
class SavedGame {
public:
    SavedGame()
        : _dir(MakeDir())
        , _prefs(_dir / "prefs.json")
        , _assets(BUSBAY_SOURCE_ASSETS)
        , _world(_clock) {
        Engine::PreferenceStore::SetCurrent(&_prefs);
        Engine::AssetDatabase::SetCurrent(&_assets);
        auto& root = _world.BeginConstruction("Services");
        root.AddComponent<Core::ServiceInitializer>();
        root.AddComponent<PrefsEncrypted>();
        _world.EndConstruction(root);
        _world.Step();
        for (int i = 0; i < LEVELS; ++i) {
            Win(i, 3, 40 + i % 50);
        }
    }
    ~SavedGame() {
        _world.Shutdown();
        Engine::PreferenceStore::SetCurrent(nullptr);
        Engine::AssetDatabase::SetCurrent(nullptr);
        std::filesystem::remove_all(_dir);
    }

    /// The three record writes of a first win: best time reset, stars, best time.
    static void Win(int level, int stars, int seconds) {
        RecordKey time("LevelData", "bt" + LevelId(level) + "st");
        RecordKey starsKey("LevelData", "st" + LevelId(level) + "bt");
        DataSaver::SetValueCustomKey(&time, MakeValue(int32_t{-1}));
        DataSaver::SetValueCustomKey(&starsKey, MakeValue(int32_t{stars}));
        DataSaver::SetValueCustomKey(&time, MakeValue(int32_t{seconds}));
    }

    std::string Stored() const { return _prefs.GetString("StoredData"); }

private:
    static std::filesystem::path MakeDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "busbay-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("cannot make a scratch folder");
        }
        return pattern;
    }

    std::filesystem::path _dir;
    Engine::LogCapture _quiet;
    Engine::PreferenceStore _prefs;
    Engine::AssetDatabase _assets;
    Engine::VirtualClock _clock;
    Engine::World _world;
};

/// A level's records as a win offers them (the level controller's part of a win): in one batch
/// of preference writes, so they reach the disk in one write.
void RecordWin(Data::LevelData& level, int stars, int seconds) {
    Engine::PreferenceStore::Batch oneWrite(Engine::PreferenceStore::Current());
    if (level.TrySetRecordedStars(stars)) {
        level.SetBestTime(seconds);
    }
}

/// A game whose encrypted save holds `records` records besides the first level's, written
/// straight into the preference file, started on it.
class BigSavedGame {
public:
    explicit BigSavedGame(int records)
        : _assets(BUSBAY_SOURCE_ASSETS)
        , _world(_clock) {
        Engine::AssetDatabase::SetCurrent(&_assets);
        {
            DataSaverData data;
            for (int i = 0; i < records; ++i) {
                data.Set("LevelData", "bt" + std::to_string(i) + "-filler-level-st", MakeValue(int32_t{3}));
            }
            StringEncryptor encryptor(PrefsEncrypted::ENCRYPTION_KEY(), PrefsEncrypted::ENCRYPTION_IV());
            Engine::PreferenceStore seed(_dir.Path() / "prefs.json");
            seed.SetString("StoredData", encryptor.Encrypt(data.Serialize()));
        }
        _prefs.emplace(_dir.Path() / "prefs.json");
        Engine::PreferenceStore::SetCurrent(&*_prefs);
        auto& root = _world.BeginConstruction("Services");
        root.AddComponent<Core::ServiceInitializer>();
        root.AddComponent<PrefsEncrypted>();
        _world.EndConstruction(root);
        _world.Step();
        _level = &_assets.Get<Data::LevelData>("catalogue/levels/s1-01");
    }
    ~BigSavedGame() {
        _world.Shutdown();
        Engine::PreferenceStore::SetCurrent(nullptr);
        Engine::AssetDatabase::SetCurrent(nullptr);
    }

    Data::LevelData& Level() { return *_level; }
    size_t FileSize() const { return std::filesystem::file_size(_dir.Path() / "prefs.json"); }

private:
    Bench::Scratch _dir;
    Engine::LogCapture _quiet;
    Engine::AssetDatabase _assets;
    std::optional<Engine::PreferenceStore> _prefs;
    Engine::VirtualClock _clock;
    Engine::World _world;
    Data::LevelData* _level = nullptr;
};

// A first three-star win of a level that had two: the stars and the best time (reset, then set)
// go to the preference file, synced to disk. Argument: records besides the level's
// (600: a long game's save, a file of about 100 KB; 7000: a file of about 1 MB).
void PrefsFirstThreeStarWin(benchmark::State& state) {
    BigSavedGame game(static_cast<int>(state.range(0)));
    Data::LevelData& level = game.Level();
    for (auto _ : state) {
        state.PauseTiming();
        // Back to a two-star record, written as the game would have written it.
        DataSaver::SetValueCustomKey(&level.StarSaveKey(), MakeValue(int32_t{2}));
        DataSaver::SetValueCustomKey(&level.BestTimeSaveKey(), MakeValue(int32_t{50}));
        state.ResumeTiming();
        RecordWin(level, 3, 40);
    }
    state.SetLabel(std::to_string(game.FileSize() / 1024) + " KB file");
}
BENCHMARK(PrefsFirstThreeStarWin)->Arg(600)->Arg(7000)->Unit(benchmark::kMillisecond);

// Start-up: decrypting and reading the 600-record document.
void PrefsLoadSixHundredRecords(benchmark::State& state) {
    std::string stored;
    {
        SavedGame game;
        stored = game.Stored();
    }
    StringEncryptor encryptor(PrefsEncrypted::ENCRYPTION_KEY(), PrefsEncrypted::ENCRYPTION_IV());
    for (auto _ : state) {
        DataSaverData data = DataSaverData::Deserialize(encryptor.Decrypt(stored));
        benchmark::DoNotOptimize(data.Data().size());
    }
}
BENCHMARK(PrefsLoadSixHundredRecords)->Unit(benchmark::kMicrosecond);

} // namespace
