#pragma once

#include "progress/saving/Culture.hpp"
#include "progress/saving/SerializedValueBase.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Services::DataSaving {

/// The player's saved progress in memory: an ordered list of typed values, each addressed by a
/// key type and a key value, and its stored document, a compact JSON text of the form
/// {"Data":[{"KeyType":"…","KeyValue":"…","Type":"Services.SerializedValueTypes.SerializedInt","Data":"…"},…]}.
/// Main thread only.
class DataSaverData {
public:
    /// One saved value and its address.
    struct DataSaverRecord {
        std::string KeyType;
        std::string KeyValue;
        /// Never null in a record made by Set or Deserialize.
        SerializedValueTypes::SerializedValuePtr SerializedObject;
    };

    /// The records in insertion order; replacing a value keeps its record's place. Set writes an
    /// address at most once, but a store read from a document keeps whatever the document holds.
    const std::vector<DataSaverRecord>& Data() const { return _data; }

    /// The value of the first record with exactly this address (case-sensitive), or null when
    /// there is none or either key is empty.
    SerializedValueTypes::SerializedValuePtr Get(std::string_view keyType, std::string_view keyValue) const;

    /// Stores `value` under the address: replaces the value of the first record with it, in its
    /// place, or appends a record. The value is held, not copied. Throws std::invalid_argument
    /// "Input values can't be null" for an empty key type, an empty key value or a null value;
    /// nothing changes then.
    void Set(std::string_view keyType, std::string_view keyValue,
             SerializedValueTypes::SerializedValuePtr value);

    /// The stored document: one entry per record in record order, values written in `culture`,
    /// no white space. Text that is not valid UTF-8 is written with U+FFFD in place of each
    /// ill-formed part.
    std::string
    Serialize(const SerializedValueTypes::Culture& culture = SerializedValueTypes::Culture::Current()) const;

    /// A new store holding the entries of a stored document, values read in `culture`. Never
    /// throws: a text that cannot be read (not JSON, no "Data" array, nested deeper than
    /// MAX_NESTING, ...) gives an empty store and an error in the log. Entries are taken as they
    /// are: a member that is missing or not a string reads as "", an entry whose Type names no
    /// value kind is skipped, unreadable Data leaves the kind's default, and repeated addresses
    /// are all kept.
    static DataSaverData
    Deserialize(std::string_view text,
                const SerializedValueTypes::Culture& culture = SerializedValueTypes::Culture::Current());

    /// As Deserialize, but nothing when `text` is not a save document (empty, not JSON, no
    /// "Data" array, nested too deep), so that an unreadable save can be told from an empty one.
    static std::optional<DataSaverData>
    TryDeserialize(std::string_view text,
                   const SerializedValueTypes::Culture& culture = SerializedValueTypes::Culture::Current());

    /// What the game reads of a stored document (below).
    struct Reading;
    /// As TryDeserialize, but the damaged entries are left out of the store and described.
    static std::optional<Reading>
    ReadDocument(std::string_view text,
                 const SerializedValueTypes::Culture& culture = SerializedValueTypes::Culture::Current());

    /// Deepest nesting of arrays and objects Deserialize reads; our documents need 3.
    static constexpr int MAX_NESTING = 64;

    /// One entry of the stored document as text, before its kind is known.
    struct SerializedDataEntry {
        std::string KeyType;
        std::string KeyValue;
        std::string Type;
        std::string Data;
    };

private:
    /// A fresh value of the kind `entry.Type` names, read from `entry.Data`; null for no kind.
    /// `read` (if given) says whether the kind read `entry.Data`.
    static SerializedValueTypes::SerializedValuePtr
    GetSerializedObject(const SerializedDataEntry& entry, const SerializedValueTypes::Culture& culture,
                        bool* read = nullptr);

    std::vector<DataSaverRecord> _data;
};

/// What the game reads of a stored document: the entries it can use, and the ones it
/// cannot, which count as absent.
struct DataSaverData::Reading {
    DataSaverData Store;
    /// One line per damaged item, in document order: its place in the "Data" array (from 0),
    /// its address and what is wrong, e.g. `entry 2 ('LevelData/sts1-01bt'): its Data
    /// 'NOTANINT' is not a Services.SerializedValueTypes.SerializedInt`. Damaged are an item
    /// that is not an object, a member that is not text, a Type that names no value kind and
    /// a Data that its kind does not read.
    std::vector<std::string> Damaged;
};

} // namespace Services::DataSaving
