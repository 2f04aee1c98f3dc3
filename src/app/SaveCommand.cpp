#include "app/SaveCommand.hpp"

#include "platform/assets/AssetDatabase.hpp"
#include "platform/engine/Log.hpp"
#include "platform/prefs/PreferenceStore.hpp"
#include "progress/saving/DataSaverData.hpp"
#include "progress/saving/SaveEncryptionSettings.hpp"
#include "progress/saving/StringEncryptor.hpp"

#include <cerrno>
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

/// Reads prefs.json without touching it (the game's store would move a broken file aside).
/// A missing file is empty; one that is there but can't be read is a problem.
bool ReadPrefs(const std::filesystem::path& file, nlohmann::json& out, std::string& problem) {
    std::error_code ec;
    if (!std::filesystem::exists(file, ec) && !ec) {
        out = nlohmann::json::object();
        return true;
    }
    std::ifstream in(file, std::ios::binary);
    if (ec || !in) {
        problem = "can't read " + file.string() + ": " + (ec ? ec.message() : std::strerror(errno));
        return false;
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
            if (!DataSaverData::TryDeserialize(document)) {
                problem = "it decrypts to something that is not a save document";
            }
        } catch (const std::runtime_error&) {
            document = stored;
            form = "plain";
            if (!DataSaverData::TryDeserialize(document)) {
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
    std::cout << "achievements: " << Member(prefs, ACHIEVEMENTS_KEY) << "\n";
    return 0;
}

int Reset(const Options& options) {
    if (!CheckDataDir(options.DataDir)) {
        return 1;
    }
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
    case Options::Command::Plan:
        break;
    }
    return 2;
}

} // namespace App
