#pragma once

#include "progress/saving/SerializedValueBase.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace Services::SerializedValueTypes {

/// A saved value of one plain type, written and read as text by its `Kind`: the kind names the
/// type the stored document gives (`TYPE_NAME`), what the value holds (`Held`), what it is made
/// from (`Plain`), and its text both ways (`Format`, and `Parse`, which answers nothing for a
/// text that does not read). The four kinds the store knows are below.
template <class Kind>
class SerializedValue final : public SerializedValueBase {
public:
    using Held = typename Kind::Held;
    using Plain = typename Kind::Plain;
    static constexpr std::string_view TYPE_NAME = Kind::TYPE_NAME;

    SerializedValue() = default;
    explicit SerializedValue(Plain value)
        : Value(std::move(value)) {}

    /// The value; the held type's default (false, 0, 0.0, absent) until set.
    Held Value{};

    using SerializedValueBase::DeserializeFromString;
    using SerializedValueBase::Serialize;
    std::string Serialize(const Culture& culture) const override { return Kind::Format(Value, culture); }
    /// A text that does not read leaves the value as it was, and answers false.
    bool DeserializeFromString(std::string_view text, const Culture& culture) override {
        std::optional<Plain> parsed = Kind::Parse(text, culture);
        if (parsed) {
            Value = std::move(*parsed);
        }
        return parsed.has_value();
    }
    std::string_view TypeName() const override { return TYPE_NAME; }

    // The kind answers its own plain type; the base gives the default for the others.
    bool AsBool() const override {
        if constexpr (std::is_same_v<Plain, bool>) {
            return Value;
        } else {
            return SerializedValueBase::AsBool();
        }
    }
    int32_t AsInt() const override {
        if constexpr (std::is_same_v<Plain, int32_t>) {
            return Value;
        } else {
            return SerializedValueBase::AsInt();
        }
    }
    float AsFloat() const override {
        if constexpr (std::is_same_v<Plain, float>) {
            return Value;
        } else {
            return SerializedValueBase::AsFloat();
        }
    }
    std::string AsString() const override {
        if constexpr (std::is_same_v<Plain, std::string>) {
            return Value.value_or("");
        } else {
            return SerializedValueBase::AsString();
        }
    }
};

/// Yes/no: "True" or "False"; reads "true"/"false" in any letter case, white space around
/// allowed (ValueText::ParseBool).
struct BoolText {
    static constexpr std::string_view TYPE_NAME = "Services.SerializedValueTypes.SerializedBool";
    using Held = bool;
    using Plain = bool;
    static std::string Format(bool value, const Culture& culture);
    static std::optional<bool> Parse(std::string_view text, const Culture& culture);
};

/// A signed 32-bit whole number: decimal digits in the culture (ValueText::FormatInt); reads an
/// optional sign and digits, white space around allowed (ValueText::ParseInt).
struct IntText {
    static constexpr std::string_view TYPE_NAME = "Services.SerializedValueTypes.SerializedInt";
    using Held = int32_t;
    using Plain = int32_t;
    static std::string Format(int32_t value, const Culture& culture);
    static std::optional<int32_t> Parse(std::string_view text, const Culture& culture);
};

/// A single-precision number: at most 7 significant digits in the culture
/// (ValueText::FormatFloat); reads the culture's float number styles (ValueText::ParseFloat).
struct FloatText {
    static constexpr std::string_view TYPE_NAME = "Services.SerializedValueTypes.SerializedFloat";
    using Held = float;
    using Plain = float;
    static std::string Format(float value, const Culture& culture);
    static std::optional<float> Parse(std::string_view text, const Culture& culture);
};

/// A UTF-8 text that may be absent, which writes as ""; every text reads, unchanged.
struct StringText {
    static constexpr std::string_view TYPE_NAME = "Services.SerializedValueTypes.SerializedString";
    using Held = std::optional<std::string>;
    using Plain = std::string;
    static std::string Format(const std::optional<std::string>& value, const Culture& culture);
    static std::optional<std::string> Parse(std::string_view text, const Culture& culture);
};

using SerializedBool = SerializedValue<BoolText>;
using SerializedInt = SerializedValue<IntText>;
using SerializedFloat = SerializedValue<FloatText>;
using SerializedString = SerializedValue<StringText>;

} // namespace Services::SerializedValueTypes
