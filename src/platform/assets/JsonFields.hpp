#pragma once

#include "platform/assets/AssetError.hpp"
#include "platform/engine/Color.hpp"

#include <cstdint>
#include <glm/vec2.hpp>
#include <initializer_list>
#include <glm/vec3.hpp>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Engine {

class LoadContext;
class JsonFields;

/// How one kind of authored value is read from JSON. Specialise it for a type of your own
/// to make `JsonFields::Read` accept it. `Decode` throws AssetError through `at.Fail(...)`.
template <class T>
struct FieldCodec;

/// Which members of the authored objects below one view were looked at while they were read,
/// shared by the view and every view taken from it with `At`. An object's keys are kept in a
/// short flat list in the order first asked (a component reads a handful of fields), so a load
/// makes no tree node per key.
class FieldUse {
public:
    void Mark(const nlohmann::json& object, const std::string& key);
    /// The keys of `object` that were looked at (present or not), or null when none was.
    const std::vector<std::string>* Keys(const nlohmann::json& object) const;
    /// Whether `key` is one of `keys` (as given by `Keys`).
    static bool Contains(const std::vector<std::string>& keys, const std::string& key);

private:
    std::unordered_map<const nlohmann::json*, std::vector<std::string>> _keys;
    /// The object marked last and its keys: a reader asks about one object's fields in a row.
    const nlohmann::json* _lastObject = nullptr;
    std::vector<std::string>* _lastKeys = nullptr;
};

/// A read view over one authored JSON object (a component's or an asset's fields) that knows
/// the file it came from and its JSON pointer, so every error names where it is and what was
/// expected. The view does not own the JSON; it lives only while the asset is being loaded.
///
/// The view records each key it is asked about (`Has`, `Read`, `Require`, `At`), so that once
/// the fields are read, `RejectUnknownFields` can report a key that nothing read: a misspelt
/// field fails the load instead of being ignored.
class JsonFields {
public:
    JsonFields(const nlohmann::json& json, std::string file, std::string pointer = "",
               LoadContext* context = nullptr)
        : JsonFields(json, std::move(pointer), context, std::make_shared<Shared>(std::move(file))) {}

    const nlohmann::json& Json() const { return *_json; }
    const std::string& File() const { return _shared->File; }
    const std::string& Pointer() const { return _pointer; }
    /// Scene or template being loaded, for references to objects and assets; may be null.
    LoadContext* Context() const { return _context; }

    /// Whether the object has `key`; the key counts as a known field from now on.
    bool Has(const std::string& key) const;

    /// Reads `key` into `out` when present; leaves `out` (its default) untouched when absent.
    template <class T>
    void Read(const std::string& key, T& out) const {
        if (const nlohmann::json* member = Member(key)) {
            FieldCodec<T>::Decode(ChildView(*member, key), out);
        }
    }

    /// Reads `key`, which must be present and not null. A missing key that the object has in
    /// a misspelt form (`_spawnPositon`) is reported at the misspelling.
    template <class T>
    void Require(const std::string& key, T& out) const {
        FailUnlessPresent(key);
        FieldCodec<T>::Decode(At(key), out);
    }

    /// The view of a member (object key) or an element (array index), which must be there.
    JsonFields At(const std::string& key) const;
    JsonFields At(size_t index) const;

    /// Whether this value is JSON null.
    bool IsNull() const;
    /// This value as a string; anything else fails with `expected`.
    std::string String(const std::string& expected) const;
    /// The number of elements of this value, which must be an array.
    size_t ArraySize() const;

    /// Throws an AssetError at the first member of this object that was never looked at, and
    /// likewise for every object below it that was read member by member (objects below that
    /// were read whole through `Json()` are left alone; a reader that takes a table of values by
    /// author-chosen names looks each one up with `At`). `owner` names what the fields belong
    /// to, e.g. "LevelObject": the message reads `a field of LevelObject ("_spawnPositon" is not
    /// one; known: _levelData, _spawnPosition)`.
    void RejectUnknownFields(const std::string& owner) const;
    /// The same, but not looking into this object's members `checkedOnTheirOwn` (what is below
    /// them is checked where it is read: an object description's children, as each is built;
    /// a component's fields, once they are loaded).
    void RejectUnknownFields(const std::string& owner, std::initializer_list<std::string_view> checkedOnTheirOwn) const;

    /// Throws an AssetError at this view's position.
    [[noreturn]] void Fail(const std::string& expected) const { throw AssetError(File(), _pointer, expected); }
    /// Throws an AssetError at the position of a member.
    [[noreturn]] void Fail(const std::string& key, const std::string& expected) const {
        throw AssetError(File(), _pointer + "/" + Escape(key), expected);
    }

    /// Checks that this value is a JSON object.
    const JsonFields& ExpectObject() const;

    /// Most characters of authored text that an error message quotes.
    static constexpr size_t MAX_QUOTED = 80;
    /// `text` escaped and cut to MAX_QUOTED characters as EscapeInput does (`...` and the size
    /// in bytes when cut).
    static std::string Excerpt(const std::string& text);

    /// Escapes a key for a JSON pointer ('~' as "~0", '/' as "~1").
    static std::string Escape(const std::string& key) {
        std::string out;
        AppendEscaped(out, key);
        return out;
    }
    /// Appends `key` escaped as `Escape` does.
    static void AppendEscaped(std::string& out, const std::string& key) {
        if (key.find_first_of("~/") == std::string::npos) {
            out += key;
            return;
        }
        for (char c : key) {
            if (c == '~') {
                out += "~0";
            } else if (c == '/') {
                out += "~1";
            } else {
                out += c;
            }
        }
    }

private:
    /// What a view and every view taken from it share: the file's name and the keys read.
    struct Shared {
        explicit Shared(std::string file)
            : File(std::move(file)) {}
        std::string File;
        FieldUse Use;
    };

    /// The member `key` when this is an object that has it, or null; the key counts as a known
    /// field from now on (as with `Has`).
    const nlohmann::json* Member(const std::string& key) const;
    /// The view of this object's `member`, found under `key`.
    JsonFields ChildView(const nlohmann::json& member, const std::string& key) const;
    [[noreturn]] void FailMissing(const std::string& key) const;
    /// Fails unless `key` is present and not null (for `Require`).
    void FailUnlessPresent(const std::string& key) const;

    JsonFields(const nlohmann::json& json, std::string pointer, LoadContext* context, std::shared_ptr<Shared> shared)
        : _json(&json)
        , _pointer(std::move(pointer))
        , _context(context)
        , _shared(std::move(shared)) {}

    const nlohmann::json* _json;
    std::string _pointer;
    LoadContext* _context;
    std::shared_ptr<Shared> _shared;
};

// The codecs of the plain kinds of value; their bodies read the JSON in JsonFields.cpp.
template <>
struct FieldCodec<bool> {
    static void Decode(const JsonFields& at, bool& out);
};

template <>
struct FieldCodec<int32_t> {
    static void Decode(const JsonFields& at, int32_t& out);
};

template <>
struct FieldCodec<double> {
    static void Decode(const JsonFields& at, double& out);
};

/// A JSON number as a 32-bit float; one beyond the float's range (about ±3.4e38) is an error at
/// `at` rather than an infinity. `value` is `at`'s own JSON or an element of it.
float CheckedFloat(const JsonFields& at, const nlohmann::json& value);

template <>
struct FieldCodec<float> {
    static void Decode(const JsonFields& at, float& out);
};

template <>
struct FieldCodec<std::string> {
    static void Decode(const JsonFields& at, std::string& out);
};

template <>
struct FieldCodec<glm::vec2> {
    static void Decode(const JsonFields& at, glm::vec2& out);
};

template <>
struct FieldCodec<glm::vec3> {
    static void Decode(const JsonFields& at, glm::vec3& out);
};

/// Colours are `[r, g, b]` or `[r, g, b, a]` (alpha 1 when left out), channels 0..1.
template <>
struct FieldCodec<Color> {
    static void Decode(const JsonFields& at, Color& out);
};

template <class T>
struct FieldCodec<std::vector<T>> {
    static void Decode(const JsonFields& at, std::vector<T>& out) {
        std::vector<T> values(at.ArraySize());
        for (size_t i = 0; i < values.size(); ++i) {
            FieldCodec<T>::Decode(at.At(i), values[i]);
        }
        out = std::move(values);
    }
};

} // namespace Engine
