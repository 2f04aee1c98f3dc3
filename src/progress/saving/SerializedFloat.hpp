#pragma once

#include "progress/saving/SerializedValueBase.hpp"

namespace Services::SerializedValueTypes {

/// A saved 32-bit floating-point number.
class SerializedFloat final : public SerializedValueBase {
public:
    static constexpr std::string_view TYPE_NAME = "Services.SerializedValueTypes.SerializedFloat";

    SerializedFloat() = default;
    explicit SerializedFloat(float value)
        : Value(value) {}

    /// The value; 0 until set.
    float Value = 0.0f;

    using SerializedValueBase::DeserializeFromString;
    using SerializedValueBase::Serialize;
    /// At most 7 significant digits in `culture` (ValueText::FormatFloat).
    std::string Serialize(const Culture& culture) const override;
    /// Takes the float number styles of `culture` (ValueText::ParseFloat).
    bool DeserializeFromString(std::string_view text, const Culture& culture) override;
    std::string_view TypeName() const override { return TYPE_NAME; }
    float AsFloat() const override { return Value; }
};

} // namespace Services::SerializedValueTypes
