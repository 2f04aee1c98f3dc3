#pragma once

#include "platform/assets/AssetError.hpp"
#include "platform/engine/Color.hpp"

#include <cstdint>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace Engine {

class LoadContext;
class JsonFields;

/// How one kind of authored value is read from JSON. Specialise it for a type of your own
/// to make `JsonFields::Read` accept it. `Decode` throws AssetError through `at.Fail(...)`.
template <class T>
struct FieldCodec;

/// A read view over one authored JSON object (a component's or an asset's fields) that knows
/// the file it came from and its JSON pointer, so every error names where it is and what was
/// expected. The view does not own the JSON; it lives only while the asset is being loaded.
class JsonFields {
public:
    JsonFields(const nlohmann::json& json, std::string file, std::string pointer = "",
               LoadContext* context = nullptr)
        : _json(&json)
        , _file(std::move(file))
        , _pointer(std::move(pointer))
        , _context(context) {}

    const nlohmann::json& Json() const { return *_json; }
    const std::string& File() const { return _file; }
    const std::string& Pointer() const { return _pointer; }
    /// Scene or template being loaded, for references to objects and assets; may be null.
    LoadContext* Context() const { return _context; }

    bool Has(const std::string& key) const { return _json->is_object() && _json->contains(key); }

    /// Reads `key` into `out` when present; leaves `out` (its default) untouched when absent.
    template <class T>
    void Read(const std::string& key, T& out) const {
        if (Has(key)) {
            FieldCodec<T>::Decode(At(key), out);
        }
    }

    /// Reads `key`, which must be present.
    template <class T>
    void Require(const std::string& key, T& out) const {
        if (!Has(key)) {
            Fail(key, "a field \"" + key + "\"");
        }
        FieldCodec<T>::Decode(At(key), out);
    }

    /// The view of a member (object key) or an element (array index).
    JsonFields At(const std::string& key) const {
        return JsonFields((*_json)[key], _file, _pointer + "/" + Escape(key), _context);
    }
    JsonFields At(size_t index) const {
        return JsonFields((*_json)[index], _file, _pointer + "/" + std::to_string(index), _context);
    }

    /// Throws an AssetError at this view's position.
    [[noreturn]] void Fail(const std::string& expected) const { throw AssetError(_file, _pointer, expected); }
    /// Throws an AssetError at the position of a member.
    [[noreturn]] void Fail(const std::string& key, const std::string& expected) const {
        throw AssetError(_file, _pointer + "/" + Escape(key), expected);
    }

    /// Checks that this value is a JSON object.
    const JsonFields& ExpectObject() const {
        if (!_json->is_object()) {
            Fail("an object");
        }
        return *this;
    }

private:
    static std::string Escape(const std::string& key) {
        std::string out;
        for (char c : key) {
            if (c == '~') {
                out += "~0";
            } else if (c == '/') {
                out += "~1";
            } else {
                out += c;
            }
        }
        return out;
    }

    const nlohmann::json* _json;
    std::string _file;
    std::string _pointer;
    LoadContext* _context;
};

template <>
struct FieldCodec<bool> {
    static void Decode(const JsonFields& at, bool& out) {
        if (!at.Json().is_boolean()) {
            at.Fail("a boolean");
        }
        out = at.Json().get<bool>();
    }
};

template <>
struct FieldCodec<int32_t> {
    static void Decode(const JsonFields& at, int32_t& out) {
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
};

template <>
struct FieldCodec<double> {
    static void Decode(const JsonFields& at, double& out) {
        if (!at.Json().is_number()) {
            at.Fail("a number");
        }
        out = at.Json().get<double>();
    }
};

template <>
struct FieldCodec<float> {
    static void Decode(const JsonFields& at, float& out) {
        double d = 0;
        FieldCodec<double>::Decode(at, d);
        out = static_cast<float>(d);
    }
};

template <>
struct FieldCodec<std::string> {
    static void Decode(const JsonFields& at, std::string& out) {
        if (!at.Json().is_string()) {
            at.Fail("a string");
        }
        out = at.Json().get<std::string>();
    }
};

template <>
struct FieldCodec<glm::vec2> {
    static void Decode(const JsonFields& at, glm::vec2& out) {
        const auto& j = at.Json();
        if (!j.is_array() || j.size() != 2 || !j[0].is_number() || !j[1].is_number()) {
            at.Fail("an array of 2 numbers");
        }
        out = {j[0].get<float>(), j[1].get<float>()};
    }
};

template <>
struct FieldCodec<glm::vec3> {
    static void Decode(const JsonFields& at, glm::vec3& out) {
        const auto& j = at.Json();
        if (!j.is_array() || j.size() != 3 || !j[0].is_number() || !j[1].is_number() || !j[2].is_number()) {
            at.Fail("an array of 3 numbers");
        }
        out = {j[0].get<float>(), j[1].get<float>(), j[2].get<float>()};
    }
};

/// Colours are `[r, g, b]` or `[r, g, b, a]` (alpha 1 when left out), channels 0..1.
template <>
struct FieldCodec<Color> {
    static void Decode(const JsonFields& at, Color& out) {
        const auto& j = at.Json();
        bool ok = j.is_array() && (j.size() == 3 || j.size() == 4);
        for (size_t i = 0; ok && i < j.size(); ++i) {
            ok = j[i].is_number();
        }
        if (!ok) {
            at.Fail("a colour [r, g, b] or [r, g, b, a]");
        }
        out = {j[0].get<float>(), j[1].get<float>(), j[2].get<float>(),
               j.size() == 4 ? j[3].get<float>() : 1.0f};
    }
};

template <class T>
struct FieldCodec<std::vector<T>> {
    static void Decode(const JsonFields& at, std::vector<T>& out) {
        if (!at.Json().is_array()) {
            at.Fail("an array");
        }
        std::vector<T> values(at.Json().size());
        for (size_t i = 0; i < values.size(); ++i) {
            FieldCodec<T>::Decode(at.At(i), values[i]);
        }
        out = std::move(values);
    }
};

} // namespace Engine
