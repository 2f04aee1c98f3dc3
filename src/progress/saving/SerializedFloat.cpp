#include "progress/saving/SerializedFloat.hpp"

#include "progress/saving/ValueText.hpp"

namespace Services::SerializedValueTypes {

std::string SerializedFloat::Serialize(const Culture& culture) const {
    return ValueText::FormatFloat(Value, culture);
}

bool SerializedFloat::DeserializeFromString(std::string_view text, const Culture& culture) {
    auto parsed = ValueText::ParseFloat(text, culture);
    if (parsed) {
        Value = *parsed;
    }
    return parsed.has_value();
}

} // namespace Services::SerializedValueTypes
