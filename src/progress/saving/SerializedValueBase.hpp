#pragma once

#include "progress/saving/Culture.hpp"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace Services::SerializedValueTypes {

/// A saved value: a small typed object that knows its own text form. Values are held as
/// std::shared_ptr and have identity: two values are equal only when they are the same object,
/// so they are neither copied nor moved. A null pointer stands for an absent value.
class SerializedValueBase {
public:
    virtual ~SerializedValueBase() = default;
    SerializedValueBase(const SerializedValueBase&) = delete;
    SerializedValueBase& operator=(const SerializedValueBase&) = delete;

    /// True only when `other` is this very object; never for null.
    virtual bool Equals(const SerializedValueBase* other) const { return other == this; }
    /// The identity hash, consistent with Equals.
    std::size_t GetHashCode() const;

    /// The value's text, numbers in the device's culture.
    std::string Serialize() const { return Serialize(Culture::Current()); }
    /// The value's text, numbers in `culture`.
    virtual std::string Serialize(const Culture& culture) const = 0;
    /// Sets the value from its text in the device's culture. A text that does not read leaves
    /// the value as it was, and answers false.
    bool DeserializeFromString(std::string_view text) {
        return DeserializeFromString(text, Culture::Current());
    }
    /// Sets the value from its text in `culture`; a text that does not read changes nothing and
    /// answers false.
    virtual bool DeserializeFromString(std::string_view text, const Culture& culture) = 0;

    /// The kind's full type name, as the stored document names it,
    /// e.g. "Services.SerializedValueTypes.SerializedInt".
    virtual std::string_view TypeName() const = 0;

    /// Each kind answers its `Value` as its own plain type; every other conversion gives that
    /// type's default (false, 0, 0.0, "").
    virtual bool AsBool() const { return false; }
    virtual int32_t AsInt() const { return 0; }
    virtual float AsFloat() const { return 0.0f; }
    virtual std::string AsString() const { return {}; }

protected:
    SerializedValueBase() = default;
};

using SerializedValuePtr = std::shared_ptr<SerializedValueBase>;

/// The conversions of a held value, with null read as absent: false, 0, 0.0 and "".
bool AsBool(const SerializedValuePtr& value);
int32_t AsInt(const SerializedValuePtr& value);
float AsFloat(const SerializedValuePtr& value);
std::string AsString(const SerializedValuePtr& value);

/// A held value compared with a plain one: its conversion to the plain type (null read as
/// absent) against the plain value. Strings compare by content, case-sensitive; `!=` follows.
bool operator==(const SerializedValuePtr& value, bool other);
bool operator==(const SerializedValuePtr& value, int32_t other);
bool operator==(const SerializedValuePtr& value, float other);
bool operator==(const SerializedValuePtr& value, std::string_view other);
/// Without it a string literal would pick the bool comparison. Throws std::invalid_argument
/// for a null `other`.
bool operator==(const SerializedValuePtr& value, const char* other);

/// A new value of the matching kind (SerializedBool, SerializedInt, SerializedFloat,
/// SerializedString) holding `value`.
SerializedValuePtr MakeValue(bool value);
SerializedValuePtr MakeValue(int32_t value);
SerializedValuePtr MakeValue(float value);
SerializedValuePtr MakeValue(std::string value);
/// Without it a string literal would make a SerializedBool. Null makes an absent string.
SerializedValuePtr MakeValue(const char* value);

} // namespace Services::SerializedValueTypes
