#include "app/SaveCommand.hpp"

#include "platform/assets/AssetDatabase.hpp"
#include "platform/engine/Log.hpp"
#include "platform/prefs/PreferenceStore.hpp"
#include "progress/saving/SaveEncryptionSettings.hpp"
#include "progress/saving/StringEncryptor.hpp"

#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>

namespace App {
namespace {

constexpr const char* SAVE_KEY = "StoredData";
constexpr const char* ACHIEVEMENTS_KEY = "achievements";

/// Reads prefs.json without touching it (the game's store would move a broken file aside).
bool ReadPrefs(const std::filesystem::path& file, nlohmann::json& out, std::string& problem) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        out = nlohmann::json::object();
        return true;
    }
    std::string text((std::istreambuf_iterator<char>(in)), {});
    out = nlohmann::json::parse(text, nullptr, false);
    if (out.is_discarded() || !out.is_object()) {
        problem = file.string() + " is not readable preference data";
        return false;
    }
    return true;
}

std::string Member(const nlohmann::json& prefs, const char* key) {
    auto it = prefs.find(key);
    return it != prefs.end() && it->is_string() ? it->get<std::string>() : std::string();
}

int Show(const Options& options) {
    nlohmann::json prefs;
    std::string problem;
    if (!ReadPrefs(options.DataDir / "prefs.json", prefs, problem)) {
        std::cerr << "busbay: " << problem << "\n";
        return 1;
    }
    std::string stored = Member(prefs, SAVE_KEY);
    std::string document = stored;
    std::string form = "empty";
    if (!stored.empty()) {
        form = "plain";
        Services::DataSaving::SaveEncryptionSettings settings;
        try {
            Engine::AssetDatabase assets(options.Assets);
            settings = Services::DataSaving::SaveEncryptionSettings::Load(assets);
        } catch (const std::exception& e) {
            std::cerr << "busbay: " << e.what() << "\n";
            return 1;
        }
        try {
            Services::DataSaving::StringEncryptor encryptor(settings.Key.substr(0, 32),
                                                            settings.Iv.substr(0, 16));
            document = encryptor.Decrypt(stored);
            form = "encrypted";
        } catch (const std::runtime_error&) {
            // Not encrypted with our key: shown as stored, as the game would read it.
        }
    }
    std::cout << "save (" << form << "): " << document << "\n";
    std::cout << "achievements: " << Member(prefs, ACHIEVEMENTS_KEY) << "\n";
    return 0;
}

int Reset(const Options& options) {
    if (!options.Yes) {
        std::cerr << "busbay: 'save reset' deletes the player's progress (save data and achievements) in "
                  << options.DataDir.string() << "; run 'busbay save reset --yes' to confirm\n";
        return 2;
    }
    auto file = options.DataDir / "prefs.json";
    if (!std::filesystem::exists(file)) {
        std::cout << "Nothing to reset in " << options.DataDir.string() << "\n";
        return 0;
    }
    Engine::PreferenceStore prefs(file);
    prefs.DeleteKey(SAVE_KEY);
    prefs.DeleteKey(ACHIEVEMENTS_KEY);
    prefs.Flush();
    std::cout << "Progress deleted in " << options.DataDir.string() << " (volumes kept)\n";
    return 0;
}

} // namespace

int RunSaveCommand(const Options& options) {
    switch (options.Run) {
    case Options::Command::SavePath:
        std::cout << options.DataDir.string() << "\n";
        return 0;
    case Options::Command::SaveShow:
        return Show(options);
    case Options::Command::SaveReset:
        return Reset(options);
    case Options::Command::Play:
        break;
    }
    return 2;
}

} // namespace App
