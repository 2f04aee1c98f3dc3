#pragma once

#include <string>

namespace Services::DataSaving {

/// An object that addresses one saved value: the value lives under the pair
/// (GetDataSaveID(), GetDataSaveKey()) in the save store.
class IDataSaveKey {
public:
    virtual ~IDataSaveKey() = default;
    /// The key type, the first half of the address, e.g. "LevelData".
    virtual std::string GetDataSaveID() const = 0;
    /// The key value, the second half of the address, e.g. a level's save id with a suffix.
    virtual std::string GetDataSaveKey() const = 0;
};

} // namespace Services::DataSaving
