#pragma once

#include "progress/saving/DataSaver.hpp"

namespace Services::DataSaving {

/// Keeps the save document as plain JSON text under "StoredData" in the preference store.
class PrefsSaver final : public DataSaver {
    BUSBAY_COMPONENT(PrefsSaver)
public:
    static constexpr const char* KEY = "StoredData";

protected:
    DataSaverData LoadData() override;
    void SaveData(const DataSaverData& data) override;
    void ClearData() override;
};

} // namespace Services::DataSaving
