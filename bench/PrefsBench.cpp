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

// One win's record writes with 600 records already stored, each written through encrypted to
// the preference file and synced to disk (the file before its rename, the folder after).
void PrefsWinWithSixHundredRecords(benchmark::State& state) {
    SavedGame game;
    int level = 0;
    for (auto _ : state) {
        SavedGame::Win(level, 3, 30);
        level = (level + 1) % LEVELS;
    }
    state.SetLabel(std::to_string(game.Stored().size()) + " stored bytes");
}
BENCHMARK(PrefsWinWithSixHundredRecords)->Unit(benchmark::kMicrosecond);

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
