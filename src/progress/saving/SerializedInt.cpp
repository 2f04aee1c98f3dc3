#include "progress/saving/SerializedInt.hpp"

#include "progress/saving/ValueText.hpp"

namespace Services::SerializedValueTypes {

std::string SerializedInt::Serialize(const Culture& culture) const {
    return ValueText::FormatInt(Value, culture);
}

bool SerializedInt::DeserializeFromString(std::string_view text, const Culture& culture) {
    auto parsed = ValueText::ParseInt(text, culture);
    if (parsed) {
        Value = *parsed;
    }
    return parsed.has_value();
}

} // namespace Services::SerializedValueTypes
