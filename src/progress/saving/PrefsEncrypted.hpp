#pragma once

#include "progress/saving/DataSaver.hpp"
#include "progress/saving/StringEncryptor.hpp"
#include "progress/saving/UnreadableSave.hpp"

#include <optional>

namespace Services::DataSaving {

/// Keeps the save document under "StoredData" as Base64 of its AES-256-CBC ciphertext, with
/// the configured key and IV (see SaveEncryptionSettings). Also reads a plain document left by
/// the plain backend, and writes it back encrypted on the next save. A stored value that is
/// neither starts an empty save and is kept aside before the first write (UnreadableSave).
class PrefsEncrypted final : public DataSaver {
    BUSBAY_COMPONENT(PrefsEncrypted)
public:
    static constexpr const char* KEY = "StoredData";

    /// The first 32 characters of the configured key text and the first 16 of the IV text,
    /// read from the current asset database's settings each time (never cached from a first
    /// caller). Throws when the settings are missing or too short.
    static std::string ENCRYPTION_KEY();
    static std::string ENCRYPTION_IV();

protected:
    void Init() override;
    DataSaverData LoadData() override;
    void SaveData(const DataSaverData& data) override;
    void ClearData() override;

private:
    std::optional<StringEncryptor> _encryptor;
    UnreadableSave _unreadable;
};

} // namespace Services::DataSaving
