#include "platform/assets/AssetDatabase.hpp"
#include "platform/assets/ComponentRegistry.hpp"
#include "platform/engine/Log.hpp"
#include "platform/prefs/PreferenceStore.hpp"
#include "progress/saving/PrefsEncrypted.hpp"
#include "progress/saving/PrefsSaver.hpp"
#include "progress/saving/SaveEncryptionSettings.hpp"

#include <optional>

namespace Services::DataSaving {
namespace {

Engine::PreferenceStore& Prefs() {
    Engine::PreferenceStore* store = Engine::PreferenceStore::Current();
    if (!store) {
        throw std::runtime_error("No preference store is open");
    }
    return *store;
}

/// The save encryption settings of the run's own assets, read each time they are asked for: two
/// runs in one process with other assets never share a key.
SaveEncryptionSettings Configured() {
    Engine::AssetDatabase* assets = Engine::AssetDatabase::Current();
    if (!assets) {
        throw std::runtime_error("The save encryption settings need the assets folder");
    }
    return SaveEncryptionSettings::Load(*assets);
}

/// The save in `text`, or nothing when it is not a save document. Damaged entries are left out
/// (they count as absent) and `unreadable` remembers the stored value, to be kept aside before it
/// is written over.
std::optional<DataSaverData> ReadSave(const std::string& text, UnreadableSave& unreadable) {
    std::optional<DataSaverData::Reading> reading = DataSaverData::ReadDocument(text);
    if (!reading) {
        return std::nullopt;
    }
    if (!reading->Damaged.empty()) {
        // A few are enough to tell what happened; the copy holds them all.
        constexpr size_t NAMED = 3;
        std::string reason = "damaged entries, which count as absent: ";
        for (size_t i = 0; i < reading->Damaged.size() && i < NAMED; ++i) {
            reason += (i > 0 ? "; " : "") + reading->Damaged[i];
        }
        if (reading->Damaged.size() > NAMED) {
            reason += "; and " + std::to_string(reading->Damaged.size() - NAMED) + " more";
        }
        unreadable.Remember(Prefs(), PrefsSaver::KEY, reason);
    }
    return std::move(reading->Store);
}

} // namespace

DataSaverData PrefsSaver::LoadData() {
    try {
        std::optional<DataSaverData> data = ReadSave(Prefs().GetString(KEY, ""), _unreadable);
        if (!data) {
            _unreadable.Remember(Prefs(), KEY, "it is not a save document");
            data.emplace();
        }
        Engine::Log::Info("Loaded PP data collection of size: " + std::to_string(data->Data().size()));
        return std::move(*data);
    } catch (...) {
        Engine::Log::CaughtError("The save could not be read; the game starts with an empty one");
        return DataSaverData();
    }
}

void PrefsSaver::SaveData(const DataSaverData& data) {
    if (_unreadable.KeepAside(Prefs())) {
        Prefs().SetString(KEY, data.Serialize());
    }
}

void PrefsSaver::ClearData() {
    Prefs().DeleteKey(KEY);
}

std::string PrefsEncrypted::ENCRYPTION_KEY() {
    return Configured().Key.substr(0, 32);
}

std::string PrefsEncrypted::ENCRYPTION_IV() {
    return Configured().Iv.substr(0, 16);
}

void PrefsEncrypted::Init() {
    _encryptor.emplace(ENCRYPTION_KEY(), ENCRYPTION_IV());
}

DataSaverData PrefsEncrypted::LoadData() {
    // Unreadable stored text starts an empty save, but is kept aside before it is written over.
    try {
        std::optional<DataSaverData> data =
            ReadSave(_encryptor->Decrypt(Prefs().GetString(KEY, "")), _unreadable);
        if (!data) {
            _unreadable.Remember(Prefs(), KEY, "it decrypts to something that is not a save document");
            data.emplace();
        }
        Engine::Log::Info("Loaded PP data collection of size: " + std::to_string(data->Data().size()));
        return std::move(*data);
    } catch (...) {
        // Expected for a save written by the plain backend: read as plain text below.
    }
    try {
        // Not ours to decrypt: a plain document left by the plain backend.
        std::optional<DataSaverData> data = ReadSave(Prefs().GetString(KEY, ""), _unreadable);
        if (!data) {
            _unreadable.Remember(
                Prefs(), KEY, "it is neither encrypted with this game's save key nor a plain save document");
            data.emplace();
        }
        Engine::Log::Info("Loaded PP unencrypted data collection of size: " +
                          std::to_string(data->Data().size()));
        return std::move(*data);
    } catch (...) {
        Engine::Log::CaughtError("The save could not be read; the game starts with an empty one");
        return DataSaverData();
    }
}

void PrefsEncrypted::SaveData(const DataSaverData& data) {
    if (_unreadable.KeepAside(Prefs())) {
        Prefs().SetString(KEY, _encryptor->Encrypt(data.Serialize()));
    }
}

void PrefsEncrypted::ClearData() {
    Prefs().DeleteKey(KEY);
}

REGISTER_COMPONENT(PrefsSaver)
REGISTER_COMPONENT(PrefsEncrypted)

} // namespace Services::DataSaving
