#include "platform/assets/JsonFields.hpp"

#include <algorithm>

namespace Engine {
namespace {

std::string Shortened(const std::string& text) {
    return JsonFields::Excerpt(text);
}

std::string KnownList(const std::set<std::string>* known) {
    if (!known || known->empty()) {
        return "it has no fields";
    }
    std::string list = "known: ";
    bool first = true;
    for (const std::string& key : *known) {
        list += (first ? "" : ", ") + Shortened(key);
        first = false;
    }
    return list;
}

/// The first member, in document order, of `json` or of an object below it that was read
/// member by member, that nothing looked at; `checkThis` checks `json` itself even when none
/// of its members was looked at.
void FindUnknown(const nlohmann::json& json, const std::string& pointer, const FieldUse& use, bool checkThis,
                 const std::string& file, const std::string& owner) {
    if (json.is_object()) {
        const std::set<std::string>* known = use.Keys(json);
        if (known || checkThis) {
            for (const auto& [key, value] : json.items()) {
                if (!known || !known->contains(key)) {
                    throw AssetError(file, pointer + "/" + JsonFields::Escape(Shortened(key)),
                                     "a field of " + owner + " (\"" + Shortened(key) + "\" is not one; " +
                                         KnownList(known) + ")");
                }
            }
        }
        for (const auto& [key, value] : json.items()) {
            if (value.is_structured()) {
                FindUnknown(value, pointer + "/" + JsonFields::Escape(key), use, false, file, owner);
            }
        }
    } else if (json.is_array()) {
        for (size_t i = 0; i < json.size(); ++i) {
            if (json[i].is_structured()) {
                FindUnknown(json[i], pointer + "/" + std::to_string(i), use, false, file, owner);
            }
        }
    }
}

/// Edits (insert, delete, replace, swap of neighbours) from `a` to `b`, counting no further
/// than `limit + 1`.
size_t EditDistance(const std::string& a, const std::string& b, size_t limit) {
    if ((a.size() > b.size() ? a.size() - b.size() : b.size() - a.size()) > limit) {
        return limit + 1;
    }
    std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
    for (size_t i = 0; i <= a.size(); ++i) {
        d[i][0] = i;
    }
    for (size_t j = 0; j <= b.size(); ++j) {
        d[0][j] = j;
    }
    for (size_t i = 1; i <= a.size(); ++i) {
        for (size_t j = 1; j <= b.size(); ++j) {
            size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
            }
        }
    }
    return d[a.size()][b.size()];
}

/// Most edits between a misspelt key and the field it stands for.
constexpr size_t MAX_TYPO_EDITS = 2;

} // namespace

const std::set<std::string>* FieldUse::Keys(const nlohmann::json& object) const {
    auto it = _keys.find(&object);
    return it == _keys.end() ? nullptr : &it->second;
}

std::string JsonFields::Excerpt(const std::string& text) {
    if (text.size() <= MAX_QUOTED) {
        return text;
    }
    // Cut before a UTF-8 continuation byte, never inside a character.
    size_t end = MAX_QUOTED;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) {
        --end;
    }
    return text.substr(0, end) + "...";
}

void JsonFields::FailMissing(const std::string& key) const {
    if (_json->is_object() && key.size() > MAX_TYPO_EDITS) {
        const std::set<std::string>* known = _use->Keys(*_json);
        for (const auto& [other, value] : _json->items()) {
            if ((!known || !known->contains(other)) && other.size() <= MAX_QUOTED &&
                EditDistance(other, key, MAX_TYPO_EDITS) <= MAX_TYPO_EDITS) {
                Fail(other, "the field \"" + key + "\", which is required, not \"" + other + "\"");
            }
        }
    }
    Fail(key, "a field \"" + key + "\"");
}

void JsonFields::RejectUnknownFields(const std::string& owner) const {
    FindUnknown(*_json, _pointer, *_use, true, _file, owner);
}

} // namespace Engine
