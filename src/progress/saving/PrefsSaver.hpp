#pragma once

#include "progress/saving/DataSaver.hpp"
#include "progress/saving/UnreadableSave.hpp"

namespace Services::DataSaving {

/// Keeps the save document as plain JSON text under "StoredData" in the preference store. A
/// stored value that is not a save document starts an empty save and is kept aside before the
/// first write (UnreadableSave).
class PrefsSaver final : public DataSaver {
    BUSBAY_COMPONENT(PrefsSaver)
public:
    static constexpr const char* KEY = "StoredData";

protected:
    DataSaverData LoadData() override;
    void SaveData(const DataSaverData& data) override;
    void ClearData() override;

private:
    UnreadableSave _unreadable;
};

} // namespace Services::DataSaving
