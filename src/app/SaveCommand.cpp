#include "app/SaveCommand.hpp"

#include "achievements/FinishLevelsSeasonAchievement.hpp"
#include "achievements/core/AchievementBase.hpp"
#include "achievements/core/AchievementManager.hpp"
#include "app/installers/CollectionInstaller.hpp"
#include "platform/assets/AssetDatabase.hpp"
#include "platform/engine/EngineContext.hpp"
#include "platform/engine/Log.hpp"
#include "platform/engine/MessageText.hpp"
#include "platform/prefs/PreferenceStore.hpp"
#include "progress/LevelData.hpp"
#include "progress/LevelsSeasonData.hpp"
#include "progress/ghosts/GhostStore.hpp"
#include "progress/replays/ReplayStore.hpp"
#include "progress/saving/DataSaverData.hpp"
#include "progress/saving/SaveEncryptionSettings.hpp"
#include "progress/saving/StringEncryptor.hpp"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>

namespace App {
namespace {

constexpr const char* SAVE_KEY = "StoredData";
constexpr const char* ACHIEVEMENTS_KEY = "achievements";

/// At most this much of a bad value is quoted in a message.
constexpr size_t MAX_QUOTE = 80;

std::string Quote(const std::string& text) {
    return text.size() <= MAX_QUOTE ? text : text.substr(0, MAX_QUOTE) + "...";
}

/// The data folder may be missing (nothing saved yet), but a path that is there must be a
/// folder: otherwise "nothing saved" would be a lie.
bool CheckDataDir(const std::filesystem::path& dir) {
    std::error_code ec;
    const auto status = std::filesystem::status(dir, ec);
    if (ec && ec != std::errc::no_such_file_or_directory) {
        std::cerr << "busbay: can't read the data folder " << dir.string() << ": " << ec.message() << "\n";
        return false;
    }
    if (std::filesystem::exists(status) && !std::filesystem::is_directory(status)) {
        std::cerr << "busbay: the data folder " << dir.string()
                  << " is not a folder; give a folder with --data-dir\n";
        return false;
    }
    return true;
}

/// Reads prefs.json without touching it (the game's store would move a broken file aside), as
/// the game reads it: no symbolic link followed, no more than the store's limits. A missing file
/// is empty; one that is there but can't be read is a problem.
bool ReadPrefs(const std::filesystem::path& file, nlohmann::json& out, std::string& problem) {
    using Engine::PreferenceStore;
    PreferenceStore::FileText read = PreferenceStore::ReadFileText(file);
    switch (read.What) {
    case PreferenceStore::FileText::Kind::Missing:
        out = nlohmann::json::object();
        return true;
    case PreferenceStore::FileText::Kind::Unreadable:
        problem = "can't read " + file.string() + ": " + read.Problem;
        return false;
    case PreferenceStore::FileText::Kind::Unusable:
        problem = file.string() + " is not readable preference data (" + read.Problem + ")";
        return false;
    case PreferenceStore::FileText::Kind::Read:
        break;
    }
    out = nlohmann::json::parse(read.Text, nullptr, false);
    if (out.is_discarded() || !out.is_object()) {
        problem = file.string() + " is not readable preference data (" +
                  (out.is_discarded() ? std::string("not valid JSON")
                                      : std::string("a JSON ") + out.type_name() + ", not an object") +
                  ")";
        return false;
    }
    return true;
}

std::string Member(const nlohmann::json& prefs, const char* key) {
    auto it = prefs.find(key);
    return it != prefs.end() && it->is_string() ? it->get<std::string>() : std::string();
}

/// A share as whole percent, rounded down, so that only a finished one reads 100%.
std::string Percent(float share) {
    if (!std::isfinite(share)) {
        share = 0.0f;
    }
    return std::to_string(static_cast<int>(std::floor(std::clamp(share, 0.0f, 1.0f) * 100.0f))) + "%";
}

/// The stars a season's levels hold in the save document, out of three per level.
float SeasonShare(Data::LevelsSeasonData& season, const Services::DataSaving::DataSaverData* save) {
    const auto& levels = season.Levels();
    if (levels.empty()) {
        return 0.0f;
    }
    int stars = 0;
    for (Data::LevelData* level : levels) {
        const auto& key = level->StarSaveKey();
        if (auto value = save ? save->Get(key.GetDataSaveID(), key.GetDataSaveKey()) : nullptr) {
            stars += value->AsInt();
        }
    }
    return static_cast<float>(stars) / static_cast<float>(3 * levels.size());
}

/// One line per entry of the achievements document: its id, its stage and its progress as the
/// game would restore them. The achievements are restored here as at start-up, and put away.
void PrintAchievements(const std::string& stored, const Options& options,
                       const Services::DataSaving::DataSaverData* save) {
    using Achievements::Core::AchievementBase;
    using Achievements::Core::AchievementManager;
    if (stored.empty()) {
        return;
    }
    bool whole = true;
    const AchievementManager::AchievementDataList list =
        AchievementManager::AchievementDataList::FromJson(stored, &whole);
    if (!whole) {
        std::cout << "  (not all of it can be read: what can't starts over; the game keeps this text in "
                     "prefs.json.bad-<UTC time> before it next writes the achievements)\n";
    }
    if (list.Data.empty()) {
        std::cout << "  (no entries the game can read: every achievement starts over)\n";
        return;
    }
    const std::vector<AchievementBase*>* known = nullptr;
    // The achievements are assets, read as the game reads them, in an engine context of their own.
    auto context = Engine::EngineContext::TryCurrent() ? nullptr : std::make_unique<Engine::EngineContext>();
    std::unique_ptr<Engine::AssetDatabase> assets;
    std::string problem;
    try {
        assets = std::make_unique<Engine::AssetDatabase>(options.Assets);
        Engine::AssetDatabase::SetCurrent(assets.get());
        known =
            &assets->Get<Installers::CollectionInstaller>("installers/CollectionInstaller").Achievements();
    } catch (const std::exception& e) {
        problem = e.what();
    }
    for (const AchievementManager::AchievementData& entry : list.Data) {
        AchievementBase* achievement = nullptr;
        for (AchievementBase* each : known ? *known : std::vector<AchievementBase*>{}) {
            if (each->GetId() == entry.Id) {
                achievement = each;
                break;
            }
        }
        std::cout << "  " << Quote(entry.Id) << ": ";
        if (!achievement) {
            auto record =
                entry.Data ? AchievementBase::BaseSerializableData::FromJson(*entry.Data) : std::nullopt;
            std::cout << "stage " << (record ? static_cast<int>(record->Stage) : 0) << ", saved progress \""
                      << Quote(record ? record->Data : entry.Data.value_or("")) << "\" ("
                      << (known ? "not an achievement of this game"
                                : "the achievements can't be read: " + problem)
                      << ")\n";
            continue;
        }
        float share = 0.0f;
        try {
            if (auto* season = dynamic_cast<Achievements::FinishLevelsSeasonAchievement*>(achievement)) {
                // Its progress lives in the save document, which the game's store is not here to read.
                auto record =
                    entry.Data ? AchievementBase::BaseSerializableData::FromJson(*entry.Data) : std::nullopt;
                const bool done = record && record->Stage == AchievementBase::Stage::_3;
                std::cout << "stage " << (record ? static_cast<int>(record->Stage) : 0)
                          << (done ? " (done)" : "");
                share = done ? 1.0f : season->Season() ? SeasonShare(*season->Season(), save) : 0.0f;
            } else {
                const bool restored = achievement->Init(entry.Data);
                share = achievement->GetProgressPercentage();
                std::cout << "stage " << static_cast<int>(achievement->GetStage())
                          << (achievement->IsDone() ? " (done)" : "")
                          << (restored ? ""
                                       : " (its saved data " + Engine::QuoteInput(entry.Data.value_or("")) +
                                             " can't be restored: it starts over)");
                achievement->Clear();
            }
        } catch (const std::exception& e) {
            std::cout << "can't be restored: " << e.what() << "\n";
            continue;
        }
        std::cout << ", progress " << Percent(share) << "\n";
    }
    Engine::AssetDatabase::SetCurrent(nullptr);
}

/// One line per ghost file: its level, bus, the run's time and its size, or why the game would
/// not use it; nothing without ghosts.
void PrintGhosts(const std::filesystem::path& dataDir) {
    const auto ghosts = Data::Ghosts::GhostStore(dataDir).List();
    if (ghosts.empty()) {
        return;
    }
    std::cout << "ghosts:\n";
    for (const auto& ghost : ghosts) {
        char time[32];
        std::snprintf(time, sizeof time, "%.2f s", static_cast<double>(ghost.Time));
        std::cout << "  " << ghost.Level << ", bus " << ghost.Bus << ": "
                  << (ghost.Problem.empty() ? std::string(time) : "can't be used (" + ghost.Problem + ")")
                  << ", " << ghost.Bytes << " bytes\n";
    }
}

/// The kept replays (nothing when there are none), one line each: `  s1-02.bus0.txt: level s1-02, bus
/// 0, 18.917 s, 3 stars, build 0.1.0 d26fa58c1a2b`, or why one can't be read.
void PrintReplays(const std::filesystem::path& dataDir) {
    const std::vector<Data::ReplayStore::Entry> replays = Data::ReplayStore(dataDir).List();
    if (replays.empty()) {
        return;
    }
    std::cout << "replays: " << replays.size() << "\n";
    for (const Data::ReplayStore::Entry& entry : replays) {
        std::cout << "  " << Quote(entry.File.filename().string()) << ": ";
        if (!entry.Read) {
            std::cout << "can't be read: " << entry.Problem << "\n";
            continue;
        }
        const Data::ReplayHeader& header = entry.Read->Header;
        char time[32];
        std::snprintf(time, sizeof time, "%.3f", header.Time);
        std::cout << "level " << header.Level << ", bus " << header.Bus << ", " << time << " s, "
                  << header.Stars << " stars, build " << Quote(header.Build) << "\n";
    }
}

int Show(const Options& options) {
    if (!CheckDataDir(options.DataDir)) {
        return 1;
    }
    const std::filesystem::path file = options.DataDir / "prefs.json";
    nlohmann::json prefs;
    std::string problem;
    if (!ReadPrefs(file, prefs, problem)) {
        std::cerr << "busbay: " << problem << "\n";
        return 1;
    }
    std::string document;
    std::optional<Services::DataSaving::DataSaverData> save;
    std::string form = "empty";
    const auto member = prefs.find(SAVE_KEY);
    if (member != prefs.end() && !member->is_string()) {
        problem = "it is the JSON value " + Quote(member->dump()) + ", not text";
    } else if (const std::string stored = Member(prefs, SAVE_KEY); !stored.empty()) {
        Services::DataSaving::SaveEncryptionSettings settings;
        try {
            Engine::AssetDatabase assets(options.Assets);
            settings = Services::DataSaving::SaveEncryptionSettings::Load(assets);
        } catch (const std::exception& e) {
            std::cerr << "busbay: " << e.what() << "\n";
            return 1;
        }
        using Services::DataSaving::DataSaverData;
        // Read as the game reads it: our encryption first, then a plain document.
        try {
            Services::DataSaving::StringEncryptor encryptor(settings.Key.substr(0, 32),
                                                            settings.Iv.substr(0, 16));
            document = encryptor.Decrypt(stored);
            form = "encrypted";
            if (!(save = DataSaverData::TryDeserialize(document))) {
                problem = "it decrypts to something that is not a save document";
            }
        } catch (const std::runtime_error&) {
            document = stored;
            form = "plain";
            if (!(save = DataSaverData::TryDeserialize(document))) {
                problem = "it is neither encrypted with this game's save key nor a plain save document "
                          "(written with another key?)";
            }
        }
    }
    if (!problem.empty()) {
        std::cerr << "busbay: the save in " << file.string() << " (/" << SAVE_KEY
                  << ") cannot be read: " << problem
                  << ". The game starts with an empty save and keeps this one in prefs.json.bad-<UTC time> "
                     "before writing a new one\n";
        return 1;
    }
    std::cout << "save (" << form << "): " << document << "\n";
    if (save) {
        // The entries the game would leave out, so that the player can tell what they lose.
        if (auto reading = Services::DataSaving::DataSaverData::ReadDocument(document);
            reading && !reading->Damaged.empty()) {
            std::cout
                << "  (not all of it can be read: what can't counts as absent; the game keeps this save in "
                   "prefs.json.bad-<UTC time> before it next writes the save)\n";
            for (const std::string& damaged : reading->Damaged) {
                std::cout << "  " << damaged << "\n";
            }
        }
    }
    std::cout << "achievements: " << Member(prefs, ACHIEVEMENTS_KEY) << "\n";
    PrintAchievements(Member(prefs, ACHIEVEMENTS_KEY), options, save ? &*save : nullptr);
    PrintGhosts(options.DataDir);
    PrintReplays(options.DataDir);
    return 0;
}

int Reset(const Options& options) {
    if (!CheckDataDir(options.DataDir)) {
        return 1;
    }
    if (!options.Yes) {
        std::cerr
            << "busbay: 'save reset' deletes the player's progress (save data, achievements, ghosts and replays) in "
            << options.DataDir.string() << "; run 'busbay save reset --yes' to confirm\n";
        return 2;
    }
    // The replays are progress too.
    int replays = 0;
    const auto removeReplays = [&] {
        if (std::string problem = Data::ReplayStore(options.DataDir).RemoveAll(replays); !problem.empty()) {
            std::cerr << "busbay: can't remove the replays: " << problem << "\n";
            return false;
        }
        if (replays > 0) {
            std::cout << replays << (replays == 1 ? " replay" : " replays") << " removed\n";
        }
        return true;
    };
    auto file = options.DataDir / "prefs.json";
    if (Engine::PreferenceStore::ReadFileText(file).What ==
        Engine::PreferenceStore::FileText::Kind::Missing) {
        if (!removeReplays()) {
            return 1;
        }
        if (const int ghosts = Data::Ghosts::GhostStore(options.DataDir).RemoveAll(); ghosts > 0) {
            std::cout << "Ghosts deleted in " << options.DataDir.string() << " (" << ghosts << ")\n";
        } else {
            std::cout << "Nothing " << (replays > 0 ? "else " : "") << "to reset in " << options.DataDir.string()
                      << "\n";
        }
        return 0;
    }
    // A file that can't be read is moved aside by the store before it is replaced, or, when
    // even that is impossible, left as it is: a reset loses nothing the player could still want.
    Engine::PreferenceStore prefs(file);
    if (prefs.ReadOnly()) {
        std::cerr << "busbay: can't reset: " << file.string()
                  << " can't be read (see above), so it is left as it is; nothing was deleted\n";
        return 1;
    }
    if (!removeReplays()) {
        return 1;
    }
    if (prefs.KeptCopy()) {
        std::cout << file.string() << " could not be read; its bytes are kept in "
                  << prefs.KeptCopy()->string() << "\n";
    }
    prefs.DeleteKey(SAVE_KEY);
    prefs.DeleteKey(ACHIEVEMENTS_KEY);
    prefs.Flush();
    const int ghosts = Data::Ghosts::GhostStore(options.DataDir).RemoveAll();
    std::cout << "Progress deleted in " << options.DataDir.string() << " (volumes kept)"
              << (ghosts > 0 ? ", with " + std::to_string(ghosts) + " ghost" + (ghosts == 1 ? "" : "s") : "")
              << "\n";
    return 0;
}

int RunSave(const Options& options) {
    switch (options.Run) {
    case Options::Command::SavePath:
        std::cout << options.DataDir.string() << "\n";
        return 0;
    case Options::Command::SaveShow:
        return Show(options);
    case Options::Command::SaveReset:
        return Reset(options);
    case Options::Command::Play:
    case Options::Command::Plan:
        break;
    }
    return 2;
}

} // namespace

int RunSaveCommand(const Options& options) {
    try {
        return RunSave(options);
    } catch (const std::exception& e) {
        // Whatever a file or folder throws at us is a message, never an abort.
        std::cerr << "busbay: save: " << e.what() << "\n";
        return 1;
    }
}

} // namespace App
