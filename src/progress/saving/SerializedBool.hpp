#pragma once

#include "progress/saving/SerializedValueBase.hpp"

namespace Services::SerializedValueTypes {

/// A saved yes/no value.
class SerializedBool final : public SerializedValueBase {
public:
    static constexpr std::string_view TYPE_NAME = "Services.SerializedValueTypes.SerializedBool";

    SerializedBool() = default;
    explicit SerializedBool(bool value)
        : Value(value) {}

    /// The value; false until set.
    bool Value = false;

    using SerializedValueBase::DeserializeFromString;
    using SerializedValueBase::Serialize;
    /// "True" or "False".
    std::string Serialize(const Culture& culture) const override;
    /// Takes "true"/"false" in any letter case, white space around allowed (ValueText::ParseBool).
    bool DeserializeFromString(std::string_view text, const Culture& culture) override;
    std::string_view TypeName() const override { return TYPE_NAME; }
    bool AsBool() const override { return Value; }
};

} // namespace Services::SerializedValueTypes
