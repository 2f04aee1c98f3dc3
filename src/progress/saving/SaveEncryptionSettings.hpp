#pragma once

#include <string>

namespace Engine {
class AssetDatabase;
}

namespace Services::DataSaving {

/// The key and IV texts of the encrypted save backend. They are settings, not source: read
/// from `assets/settings/save-encryption.json` (`{"key": "…", "iv": "…"}`), each overridden by
/// the environment variable `BUSBAY_SAVE_KEY` / `BUSBAY_SAVE_IV` when that is set. Both must be
/// ASCII, the key at least 32 characters and the IV at least 16; saves written with one pair
/// can only be read with the same pair.
struct SaveEncryptionSettings {
    static constexpr const char* FILE = "settings/save-encryption.json";
    static constexpr const char* KEY_VARIABLE = "BUSBAY_SAVE_KEY";
    static constexpr const char* IV_VARIABLE = "BUSBAY_SAVE_IV";

    std::string Key;
    std::string Iv;

    /// Throws std::runtime_error naming the setting (never its value) when one is missing,
    /// too short or not ASCII.
    static SaveEncryptionSettings Load(Engine::AssetDatabase& assets);
};

} // namespace Services::DataSaving
