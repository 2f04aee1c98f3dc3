#pragma once

#include "progress/saving/SerializedValueBase.hpp"

#include <cstdint>

namespace Services::SerializedValueTypes {

/// A saved signed 32-bit whole number.
class SerializedInt final : public SerializedValueBase {
public:
    static constexpr std::string_view TYPE_NAME = "Services.SerializedValueTypes.SerializedInt";

    SerializedInt() = default;
    explicit SerializedInt(int32_t value)
        : Value(value) {}

    /// The value; 0 until set.
    int32_t Value = 0;

    using SerializedValueBase::DeserializeFromString;
    using SerializedValueBase::Serialize;
    /// Decimal digits in `culture` (ValueText::FormatInt).
    std::string Serialize(const Culture& culture) const override;
    /// Takes an optional sign and digits, white space around allowed (ValueText::ParseInt).
    bool DeserializeFromString(std::string_view text, const Culture& culture) override;
    std::string_view TypeName() const override { return TYPE_NAME; }
    int32_t AsInt() const override { return Value; }
};

} // namespace Services::SerializedValueTypes
