#pragma once

#include "progress/saving/SerializedValueBase.hpp"

#include <optional>
#include <utility>

namespace Services::SerializedValueTypes {

/// A saved text; it may be absent, which reads and writes as "".
class SerializedString final : public SerializedValueBase {
public:
    static constexpr std::string_view TYPE_NAME = "Services.SerializedValueTypes.SerializedString";

    SerializedString() = default;
    explicit SerializedString(std::string value)
        : Value(std::move(value)) {}

    /// The text, UTF-8; absent until set.
    std::optional<std::string> Value;

    using SerializedValueBase::DeserializeFromString;
    using SerializedValueBase::Serialize;
    /// The text itself, "" when absent.
    std::string Serialize(const Culture& culture) const override;
    /// Takes the text unchanged; every text reads.
    bool DeserializeFromString(std::string_view text, const Culture& culture) override;
    std::string_view TypeName() const override { return TYPE_NAME; }
    std::string AsString() const override { return Value.value_or(""); }
};

} // namespace Services::SerializedValueTypes
