#include "platform/assets/JsonFields.hpp"

#include "platform/engine/MessageText.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

namespace Engine {
namespace {

std::string Shortened(const std::string& text) {
    return JsonFields::Excerpt(text);
}

std::string KnownList(const std::vector<std::string>* asked) {
    if (!asked || asked->empty()) {
        return "it has no fields";
    }
    // Named in sorted order.
    std::vector<std::string> known = *asked;
    std::sort(known.begin(), known.end());
    std::string list = "known: ";
    bool first = true;
    for (const std::string& key : known) {
        list += (first ? "" : ", ") + Shortened(key);
        first = false;
    }
    return list;
}

/// Whether `value` may hold an object: an object, or an array with an object or an array in it
/// (an array of plain values, such as a position, has nothing to check).
bool MayHoldObjectsToCheck(const nlohmann::json& value) {
    if (value.is_object()) {
        return true;
    }
    if (!value.is_array()) {
        return false;
    }
    return std::any_of(value.begin(), value.end(), [](const nlohmann::json& e) { return e.is_structured(); });
}

/// The first member, in document order, of `json` or of an object below it that was read
/// member by member, that nothing looked at; `checkThis` checks `json` itself even when none
/// of its members was looked at.
/// `pointer` is where `json` is; it grows by each member's key on the way down and is put back
/// after, so a scene's worth of fields is checked without a new string per member.
void FindUnknown(const nlohmann::json& json, std::string& pointer, const FieldUse& use, bool checkThis,
                 const std::string& file, const std::string& owner,
                 std::initializer_list<std::string_view> skipped = {}) {
    if (json.is_object()) {
        const std::vector<std::string>* known = use.Keys(json);
        if (known || checkThis) {
            for (const auto& [key, value] : json.items()) {
                if (!known || !FieldUse::Contains(*known, key)) {
                    throw AssetError(file, pointer + "/" + JsonFields::Escape(Shortened(key)),
                                     "a field of " + owner + " (\"" + Shortened(key) + "\" is not one; " +
                                         KnownList(known) + ")");
                }
            }
        }
        for (const auto& [key, value] : json.items()) {
            if (MayHoldObjectsToCheck(value) && std::find(skipped.begin(), skipped.end(), key) == skipped.end()) {
                const std::size_t at = pointer.size();
                pointer += '/';
                JsonFields::AppendEscaped(pointer, key);
                FindUnknown(value, pointer, use, false, file, owner);
                pointer.resize(at);
            }
        }
    } else if (json.is_array()) {
        for (size_t i = 0; i < json.size(); ++i) {
            if (MayHoldObjectsToCheck(json[i])) {
                const std::size_t at = pointer.size();
                pointer += '/';
                pointer += std::to_string(i);
                FindUnknown(json[i], pointer, use, false, file, owner);
                pointer.resize(at);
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

void FieldUse::Mark(const nlohmann::json& object, const std::string& key) {
    if (_lastObject != &object) {
        // The map's values stay where they are when it grows.
        _lastKeys = &_keys[&object];
        _lastObject = &object;
    }
    if (!Contains(*_lastKeys, key)) {
        _lastKeys->push_back(key);
    }
}

const std::vector<std::string>* FieldUse::Keys(const nlohmann::json& object) const {
    auto it = _keys.find(&object);
    return it == _keys.end() ? nullptr : &it->second;
}

bool FieldUse::Contains(const std::vector<std::string>& keys, const std::string& key) {
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

std::string JsonFields::Excerpt(const std::string& text) {
    // Escaped and cut as every quoted input is.
    return EscapeInput(text, MAX_QUOTED);
}

void JsonFields::FailMissing(const std::string& key) const {
    if (_json->is_object() && key.size() > MAX_TYPO_EDITS) {
        const std::vector<std::string>* known = _shared->Use.Keys(*_json);
        for (const auto& [other, value] : _json->items()) {
            if ((!known || !FieldUse::Contains(*known, other)) && other.size() <= MAX_QUOTED &&
                EditDistance(other, key, MAX_TYPO_EDITS) <= MAX_TYPO_EDITS) {
                Fail(other, "the field \"" + key + "\", which is required, not \"" + other + "\"");
            }
        }
    }
    Fail(key, "a field \"" + key + "\"");
}

void JsonFields::RejectUnknownFields(const std::string& owner) const {
    std::string pointer = _pointer;
    FindUnknown(*_json, pointer, _shared->Use, true, File(), owner);
}

void JsonFields::RejectUnknownFields(const std::string& owner,
                                     std::initializer_list<std::string_view> checkedOnTheirOwn) const {
    std::string pointer = _pointer;
    FindUnknown(*_json, pointer, _shared->Use, true, File(), owner, checkedOnTheirOwn);
}

bool JsonFields::Has(const std::string& key) const {
    if (!_json->is_object()) {
        return false;
    }
    _shared->Use.Mark(*_json, key);
    return _json->contains(key);
}

void JsonFields::FailUnlessPresent(const std::string& key) const {
    if (!Has(key)) {
        FailMissing(key);
    }
    if ((*_json)[key].is_null()) {
        Fail(key, "a value for \"" + key + "\", not null");
    }
}

const nlohmann::json* JsonFields::Member(const std::string& key) const {
    if (!_json->is_object()) {
        return nullptr;
    }
    _shared->Use.Mark(*_json, key);
    auto member = _json->find(key);
    return member == _json->end() ? nullptr : &*member;
}

JsonFields JsonFields::At(const std::string& key) const {
    if (!_json->is_object()) {
        Fail(key, "a field \"" + key + "\"");
    }
    _shared->Use.Mark(*_json, key);
    auto member = _json->find(key);
    if (member == _json->end()) {
        Fail(key, "a field \"" + key + "\"");
    }
    return ChildView(*member, key);
}

JsonFields JsonFields::ChildView(const nlohmann::json& member, const std::string& key) const {
    std::string pointer;
    pointer.reserve(_pointer.size() + 1 + key.size());
    pointer += _pointer;
    pointer += '/';
    AppendEscaped(pointer, key);
    return JsonFields(member, std::move(pointer), _context, _shared);
}

JsonFields JsonFields::At(size_t index) const {
    if (!_json->is_array() || index >= _json->size()) {
        Fail("an array with an element " + std::to_string(index));
    }
    const std::string number = std::to_string(index);
    std::string pointer;
    pointer.reserve(_pointer.size() + 1 + number.size());
    pointer += _pointer;
    pointer += '/';
    pointer += number;
    return JsonFields((*_json)[index], std::move(pointer), _context, _shared);
}

bool JsonFields::IsNull() const {
    return _json->is_null();
}

std::string JsonFields::String(const std::string& expected) const {
    if (!_json->is_string()) {
        Fail(expected);
    }
    return _json->get<std::string>();
}

size_t JsonFields::ArraySize() const {
    if (!_json->is_array()) {
        Fail("an array");
    }
    return _json->size();
}

const JsonFields& JsonFields::ExpectObject() const {
    if (!_json->is_object()) {
        Fail("an object");
    }
    return *this;
}

void FieldCodec<bool>::Decode(const JsonFields& at, bool& out) {
    if (!at.Json().is_boolean()) {
        at.Fail("a boolean");
    }
    out = at.Json().get<bool>();
}

void FieldCodec<int32_t>::Decode(const JsonFields& at, int32_t& out) {
    const auto& j = at.Json();
    if (!j.is_number_integer()) {
        at.Fail("a whole number");
    }
    int64_t v = j.get<int64_t>();
    if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) {
        at.Fail("a 32-bit whole number");
    }
    out = static_cast<int32_t>(v);
}

void FieldCodec<double>::Decode(const JsonFields& at, double& out) {
    if (!at.Json().is_number()) {
        at.Fail("a number");
    }
    out = at.Json().get<double>();
}

float CheckedFloat(const JsonFields& at, const nlohmann::json& value) {
    double d = value.get<double>();
    if (!(std::abs(d) <= static_cast<double>(std::numeric_limits<float>::max()))) {
        at.Fail("a number within the range of a 32-bit float (about 3.4e38 either way)");
    }
    return static_cast<float>(d);
}

void FieldCodec<float>::Decode(const JsonFields& at, float& out) {
    double d = 0;
    FieldCodec<double>::Decode(at, d);
    out = CheckedFloat(at, at.Json());
}

void FieldCodec<std::string>::Decode(const JsonFields& at, std::string& out) {
    if (!at.Json().is_string()) {
        at.Fail("a string");
    }
    out = at.Json().get<std::string>();
}

void FieldCodec<glm::vec2>::Decode(const JsonFields& at, glm::vec2& out) {
    const auto& j = at.Json();
    if (!j.is_array() || j.size() != 2 || !j[0].is_number() || !j[1].is_number()) {
        at.Fail("an array of 2 numbers");
    }
    out = {CheckedFloat(at, j[0]), CheckedFloat(at, j[1])};
}

void FieldCodec<glm::vec3>::Decode(const JsonFields& at, glm::vec3& out) {
    const auto& j = at.Json();
    if (!j.is_array() || j.size() != 3 || !j[0].is_number() || !j[1].is_number() || !j[2].is_number()) {
        at.Fail("an array of 3 numbers");
    }
    out = {CheckedFloat(at, j[0]), CheckedFloat(at, j[1]), CheckedFloat(at, j[2])};
}

void FieldCodec<Color>::Decode(const JsonFields& at, Color& out) {
    const auto& j = at.Json();
    bool ok = j.is_array() && (j.size() == 3 || j.size() == 4);
    for (size_t i = 0; ok && i < j.size(); ++i) {
        ok = j[i].is_number();
    }
    if (!ok) {
        at.Fail("a colour [r, g, b] or [r, g, b, a]");
    }
    out = {CheckedFloat(at, j[0]), CheckedFloat(at, j[1]), CheckedFloat(at, j[2]),
           j.size() == 4 ? CheckedFloat(at, j[3]) : 1.0f};
}

} // namespace Engine
