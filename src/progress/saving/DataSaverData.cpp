/*
 * Keeps the save store's records in memory and converts them to and from their JSON document.
 * Lookup and replacement scan the list in order, so the first record with an address is the one
 * that counts. Reading has two stages: a streaming reader collects each entry as four texts, then
 * the Type text picks a value kind from a table and that kind parses the Data text. TryDeserialize
 * keeps a value whose Data did not parse, while ReadDocument leaves it out and describes it, and
 * the save backends then remember the stored text before it is overwritten.
 */
#include "progress/saving/DataSaverData.hpp"

#include "platform/assets/JsonText.hpp"
#include "platform/engine/MessageText.hpp"
#include "platform/engine/Utf8.hpp"
#include "progress/saving/SerializedValue.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <memory>
#include <optional>
#include <stdexcept>

namespace Services::DataSaving {

using SerializedValueTypes::Culture;
using SerializedValueTypes::SerializedValuePtr;

namespace {

struct ValueKind {
    std::string_view TypeName;
    SerializedValuePtr (*Make)();
};

template <class T>
SerializedValuePtr MakeDefault() {
    return std::make_shared<T>();
}

// Loading knows only the kinds listed here, while Serialize writes whatever TypeName() returns. A
// new value type needs a row whose name equals its TypeName(); without one its entries are written
// but match no kind at the next load.
const ValueKind KINDS[] = {
    {SerializedValueTypes::SerializedBool::TYPE_NAME, &MakeDefault<SerializedValueTypes::SerializedBool>},
    {SerializedValueTypes::SerializedInt::TYPE_NAME, &MakeDefault<SerializedValueTypes::SerializedInt>},
    {SerializedValueTypes::SerializedFloat::TYPE_NAME, &MakeDefault<SerializedValueTypes::SerializedFloat>},
    {SerializedValueTypes::SerializedString::TYPE_NAME, &MakeDefault<SerializedValueTypes::SerializedString>},
};

// Appends `text` as a JSON string. Well-formed UTF-8 is kept as it is; each maximal ill-formed
// part becomes one U+FFFD, so the document is always valid UTF-8 and reads back.
void AppendText(std::string& out, std::string_view text) {
    if (Engine::Crypto::IsValidUtf8(text)) {
        Engine::AppendJsonString(out, text);
    } else {
        Engine::AppendJsonString(out, Engine::Crypto::ToValidUtf8(text));
    }
}

// Reads the save document in one pass without building a JSON tree: the whole text must be
// JSON (the library's own lexer decides), the root an object whose last "Data" member is an
// array; of each object in that array the last "KeyType", "KeyValue", "Type" and "Data"
// members count, a member that is not a string counting as the empty text. Nesting deeper
// than `maxNesting` (brackets inside strings not counted) fails the read, so no text, however
// deep, can exhaust the reader.
class DocumentReader final : public nlohmann::json_sax<nlohmann::json> {
public:
    using Entry = DataSaverData::SerializedDataEntry;

    explicit DocumentReader(int maxNesting)
        : _maxNesting(maxNesting) {}

    /// The entries read, or nothing when the text is not a document with a "Data" array.
    std::optional<std::vector<Entry>> Read(std::string_view text) && {
        // The parser calls the handlers below in document order and stops with false as soon as
        // one of them returns false. Text after the root value also fails the parse.
        bool parsed = nlohmann::json::sax_parse(text.begin(), text.end(), this);
        // Valid JSON alone is not enough: [1] has no root object and {"Data":5} has no array, so
        // both give nothing, while {"Data":[]} gives an empty list.
        if (!parsed || !_rootIsObject || !_dataIsArray) {
            return std::nullopt;
        }
        // Only the entries are moved out. Places, Problems and Strays stay filled, and
        // ReadDocument asks for them after this call.
        return std::move(_entries);
    }

    /// After Read: each entry's place among the items of the "Data" array (from 0), and what
    /// is wrong with its members ("" when nothing).
    const std::vector<size_t>& Places() const { return _places; }
    const std::vector<std::string>& Problems() const { return _problems; }
    /// The places of the items that are not entries (not objects).
    const std::vector<size_t>& Strays() const { return _strays; }

    // Scalars that are not strings arrive as a null pointer, which Member turns into empty text
    // and a noted problem, so "Data":12 is not taken as "12".
    bool null() override { return Scalar(nullptr); }
    bool boolean(bool) override { return Scalar(nullptr); }
    bool number_integer(number_integer_t) override { return Scalar(nullptr); }
    bool number_unsigned(number_unsigned_t) override { return Scalar(nullptr); }
    bool number_float(number_float_t, const string_t&) override { return Scalar(nullptr); }
    bool string(string_t& value) override { return Scalar(&value); }
    bool binary(binary_t&) override { return Scalar(nullptr); }

    // The depth before the increment tells where the object stands: 0 is the root, 1 the value of
    // a root member, 2 an item of the "Data" array and 3 a member of an entry. Anything deeper
    // only moves the depth.
    bool start_object(std::size_t) override {
        if (_depth == 0) {
            _rootIsObject = true;
        } else if (_depth == 1) {
            RootValue(false);
        } else if (_depth == 2 && _inDataArray) {
            _entry = Entry{};
            _inEntry = true;
            _places.push_back(_items++);
            _problems.emplace_back();
        } else if (_depth == 3 && _inEntry) {
            Member(nullptr);
        }
        // Returning false ends the parse. With a limit of 64 the 64th open bracket still passes
        // and the 65th fails.
        return ++_depth <= _maxNesting;
    }
    bool end_object() override {
        // An object nested in a member closes from 4 to 3, so only an object that is itself an
        // array item reaches 2. The flag rules out items of other root arrays, as in {"X":[{}]}.
        if (--_depth == 2 && _inEntry) {
            _entries.push_back(std::move(_entry));
            _inEntry = false;
        }
        return true;
    }
    bool start_array(std::size_t) override {
        if (_depth == 1) {
            RootValue(true);
        } else if (_depth == 2 && _inDataArray) {
            _strays.push_back(_items++);
        } else if (_depth == 3 && _inEntry) {
            Member(nullptr);
        }
        return ++_depth <= _maxNesting;
    }
    bool end_array() override {
        // Only the array of a root member closes down to 1; arrays inside entries or among the
        // items end deeper and leave the flag alone.
        if (--_depth == 1) {
            _inDataArray = false;
        }
        return true;
    }
    bool key(string_t& name) override {
        if (_depth == 1) {
            _rootKeyIsData = name == "Data";
        } else if (_depth == 3 && _inEntry) {
            // The name is kept for the problem text, because the value comes in a later call. An
            // unknown name sets the target to null, so its value is ignored.
            _memberName = name;
            _member = name == "KeyType"    ? &_entry.KeyType
                      : name == "KeyValue" ? &_entry.KeyValue
                      : name == "Type"     ? &_entry.Type
                      : name == "Data"     ? &_entry.Data
                                           : nullptr;
        }
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
        return false;
    }

private:
    bool Scalar(string_t* text) {
        if (_depth == 1) {
            RootValue(false);
        } else if (_depth == 2 && _inDataArray) {
            _strays.push_back(_items++);
        } else if (_depth == 3 && _inEntry) {
            Member(text);
        }
        return true;
    }
    // A value of the root object: a "Data" member replaces whatever an earlier one gave.
    void RootValue(bool isArray) {
        if (_rootKeyIsData) {
            _entries.clear();
            _places.clear();
            _problems.clear();
            _strays.clear();
            _items = 0;
            // Set for the latest "Data" member, so {"Data":[],"Data":5} ends with false and the
            // whole read fails.
            _dataIsArray = isArray;
            _inDataArray = isArray;
        }
        _rootKeyIsData = false;
    }
    void Member(string_t* text) {
        if (_member != nullptr) {
            *_member = text != nullptr ? std::move(*text) : std::string();
            // Only the first problem of an entry is kept. A missing member never gets here, so it
            // stays empty without a problem being noted.
            if (text == nullptr && _problems.back().empty()) {
                _problems.back() = "its " + _memberName + " is not text";
            }
        }
        _member = nullptr;
    }

    int _maxNesting;
    // Number of arrays and objects open at the moment; each start handler raises it and each end
    // handler lowers it, whatever the content.
    int _depth = 0;
    bool _rootIsObject = false;
    bool _rootKeyIsData = false;
    bool _dataIsArray = false;
    bool _inDataArray = false;
    bool _inEntry = false;
    Entry _entry;
    // Points into _entry at the text that the next value fills, or is null when that value is to
    // be ignored. Member clears it after use.
    std::string* _member = nullptr;
    std::string _memberName;
    std::vector<Entry> _entries;
    // Counts entries and strays together, so that a place matches the document: [5,{}] gives stray
    // 0 and an entry at place 1.
    size_t _items = 0;
    // Runs parallel to _entries, as does _problems: index i means the same entry in all three, so
    // they must be filled and cleared together.
    std::vector<size_t> _places;
    std::vector<std::string> _problems;
    std::vector<size_t> _strays;
};

} // namespace

// The result is the stored object itself, shared with the record, so a change made through it
// shows in the store without a Set.
SerializedValuePtr DataSaverData::Get(std::string_view keyType, std::string_view keyValue) const {
    if (keyType.empty() || keyValue.empty()) {
        return nullptr;
    }
    for (const DataSaverRecord& record : _data) {
        if (record.KeyType == keyType && record.KeyValue == keyValue) {
            return record.SerializedObject;
        }
    }
    return nullptr;
}

void DataSaverData::Set(std::string_view keyType, std::string_view keyValue, SerializedValuePtr value) {
    // Checked before anything is touched. Serialize dereferences each value without a test and
    // relies on no null getting in here.
    if (keyType.empty() || keyValue.empty() || value == nullptr) {
        throw std::invalid_argument("Input values can't be null");
    }
    for (DataSaverRecord& record : _data) {
        if (record.KeyType == keyType && record.KeyValue == keyValue) {
            // Later records with the same address, which a document can bring in, stay as they
            // are. Get stops at the same first record, so it returns the new value.
            record.SerializedObject = std::move(value);
            return;
        }
    }
    _data.push_back({std::string(keyType), std::string(keyValue), std::move(value)});
}

std::string DataSaverData::Serialize(const Culture& culture) const {
    std::string out = "{\"Data\":[";
    // About what an entry of a level record takes, so the text grows once or twice, not often.
    out.reserve(16 + _data.size() * 112);
    bool first = true;
    for (const DataSaverRecord& record : _data) {
        if (!first) {
            out += ',';
        }
        first = false;
        out += "{\"KeyType\":";
        AppendText(out, record.KeyType);
        out += ",\"KeyValue\":";
        AppendText(out, record.KeyValue);
        out += ",\"Type\":";
        // The type name goes next to the value's text because the text alone does not tell the
        // kind; GetSerializedObject matches this name exactly.
        AppendText(out, record.SerializedObject->TypeName());
        out += ",\"Data\":";
        AppendText(out, record.SerializedObject->Serialize(culture));
        out += '}';
    }
    out += "]}";
    return out;
}

DataSaverData DataSaverData::Deserialize(std::string_view text, const Culture& culture) {
    // Unreadable documents give an empty store silently; the backend reports the count.
    std::optional<DataSaverData> store = TryDeserialize(text, culture);
    return store ? std::move(*store) : DataSaverData();
}

std::optional<DataSaverData> DataSaverData::TryDeserialize(std::string_view text, const Culture& culture) {
    if (text.empty()) {
        return std::nullopt;
    }
    std::optional<std::vector<SerializedDataEntry>> entries;
    // Malformed JSON comes back as an empty result, not as an exception. The catch gives anything
    // thrown while reading, such as a failed allocation, the same outcome.
    try {
        entries = DocumentReader(MAX_NESTING).Read(text);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    if (!entries) {
        return std::nullopt;
    }

    DataSaverData store;
    store._data.reserve(entries->size());
    for (SerializedDataEntry& entry : *entries) {
        // No read flag is requested, so a value whose Data failed to parse is still stored; only
        // an unknown Type drops the entry.
        SerializedValuePtr value = GetSerializedObject(entry, culture);
        if (value != nullptr) {
            store._data.push_back({std::move(entry.KeyType), std::move(entry.KeyValue), std::move(value)});
        }
    }
    return store;
}

std::optional<DataSaverData::Reading> DataSaverData::ReadDocument(std::string_view text,
                                                                  const Culture& culture) {
    if (text.empty()) {
        return std::nullopt;
    }
    // The reader is a named variable here, unlike in TryDeserialize, because its places, problems
    // and strays are needed after the entries are taken.
    DocumentReader reader(MAX_NESTING);
    std::optional<std::vector<SerializedDataEntry>> entries;
    try {
        entries = std::move(reader).Read(text);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    if (!entries) {
        return std::nullopt;
    }
    Reading out;
    std::vector<std::pair<size_t, std::string>> damaged;
    for (size_t place : reader.Strays()) {
        damaged.emplace_back(place, "entry " + std::to_string(place) + ": it is not an entry (an object)");
    }
    out.Store._data.reserve(entries->size());
    for (size_t i = 0; i < entries->size(); ++i) {
        SerializedDataEntry& entry = (*entries)[i];
        std::string why = reader.Problems()[i];
        bool read = false;
        // An entry with a member problem is not parsed at all. The flag has a meaning only when a
        // value came back, so the tests below look at the value first.
        SerializedValuePtr value = why.empty() ? GetSerializedObject(entry, culture, &read) : nullptr;
        if (why.empty() && !value) {
            why = "its Type " + Engine::QuoteInput(entry.Type) + " is no kind of saved value";
        } else if (why.empty() && !read) {
            why =
                "its Data " + Engine::QuoteInput(entry.Data) + " is not a " + std::string(value->TypeName());
        }
        if (!why.empty()) {
            const size_t place = reader.Places()[i];
            // The message quotes the keys, so it has to be built before the move further down
            // empties them.
            damaged.emplace_back(place, "entry " + std::to_string(place) + " (" +
                                            Engine::QuoteInput(entry.KeyType + "/" + entry.KeyValue) +
                                            "): " + why);
            continue;
        }
        out.Store._data.push_back({std::move(entry.KeyType), std::move(entry.KeyValue), std::move(value)});
    }
    // Strays were added first, so the list is out of order: for a bad entry at place 0 and a stray
    // at 1, the stray comes first until sorted. Places are unique, so the message text never
    // decides.
    std::sort(damaged.begin(), damaged.end());
    for (auto& [place, text] : damaged) {
        out.Damaged.push_back(std::move(text));
    }
    return out;
}

SerializedValuePtr DataSaverData::GetSerializedObject(const SerializedDataEntry& entry,
                                                      const Culture& culture, bool* read) {
    for (const ValueKind& kind : KINDS) {
        if (kind.TypeName == entry.Type) {
            SerializedValuePtr value = kind.Make();
            // The value is returned even when this fails; each caller decides whether to keep it.
            const bool ok = value->DeserializeFromString(entry.Data, culture);
            if (read) {
                *read = ok;
            }
            return value;
        }
    }
    return nullptr;
}

} // namespace Services::DataSaving
