// Feeds arbitrary bytes to DataSaverData::Deserialize as a stored document: it must never throw
// or crash, what it writes back must read to the same text again, and it must find exactly the
// records a plain reading of the text as a JSON tree finds.
#include "fuzz/DocumentRoundTrip.hpp"
#include "progress/saving/SerializedValueBase.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

using Record = std::vector<std::string>;

// The depth of brackets outside strings, as the store limits it.
int Depth(std::string_view text) {
    int depth = 0;
    int deepest = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (inString) {
            if (c == '\\') {
                ++i;
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return deepest;
}

std::string Member(const nlohmann::json& entry, const char* name) {
    if (!entry.is_object()) {
        return {};
    }
    auto it = entry.find(name);
    return it != entry.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// The records of `text` read through a full JSON tree: key type, key and kind of each entry of
// a known kind.
std::vector<Record> ReferenceRecords(std::string_view text) {
    static const std::string KINDS[] = {
        "Services.SerializedValueTypes.SerializedBool", "Services.SerializedValueTypes.SerializedInt",
        "Services.SerializedValueTypes.SerializedFloat", "Services.SerializedValueTypes.SerializedString"};
    std::vector<Record> records;
    if (Depth(text) > Services::DataSaving::DataSaverData::MAX_NESTING) {
        return records;
    }
    nlohmann::json document = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
    if (document.is_discarded() || !document.is_object()) {
        return records;
    }
    auto data = document.find("Data");
    if (data == document.end() || !data->is_array()) {
        return records;
    }
    for (const nlohmann::json& entry : *data) {
        std::string type = Member(entry, "Type");
        if (std::find(std::begin(KINDS), std::end(KINDS), type) != std::end(KINDS)) {
            records.push_back({Member(entry, "KeyType"), Member(entry, "KeyValue"), type});
        }
    }
    return records;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
    return Fuzz::SilenceLog();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    Fuzz::CheckDocumentRoundTrip(text);

    auto store = Services::DataSaving::DataSaverData::Deserialize(
        text, Services::SerializedValueTypes::Culture::Invariant());
    std::vector<Record> found;
    for (const auto& record : store.Data()) {
        found.push_back({record.KeyType, record.KeyValue, std::string(record.SerializedObject->TypeName())});
    }
    if (found != ReferenceRecords(text)) {
        std::fprintf(stderr, "the store read other records than the JSON tree holds\n");
        std::abort();
    }
    return 0;
}
