#include "progress/saving/SerializedBool.hpp"

#include "progress/saving/ValueText.hpp"

namespace Services::SerializedValueTypes {

std::string SerializedBool::Serialize(const Culture& /*culture*/) const {
    return ValueText::FormatBool(Value);
}

bool SerializedBool::DeserializeFromString(std::string_view text, const Culture& /*culture*/) {
    auto parsed = ValueText::ParseBool(text);
    if (parsed) {
        Value = *parsed;
    }
    return parsed.has_value();
}

} // namespace Services::SerializedValueTypes
