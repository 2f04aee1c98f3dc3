#include "progress/saving/SerializedValue.hpp"

#include "progress/saving/ValueText.hpp"

namespace Services::SerializedValueTypes {

std::string BoolText::Format(bool value, const Culture& /*culture*/) {
    return ValueText::FormatBool(value);
}
std::optional<bool> BoolText::Parse(std::string_view text, const Culture& /*culture*/) {
    return ValueText::ParseBool(text);
}

std::string IntText::Format(int32_t value, const Culture& culture) {
    return ValueText::FormatInt(value, culture);
}
std::optional<int32_t> IntText::Parse(std::string_view text, const Culture& culture) {
    return ValueText::ParseInt(text, culture);
}

std::string FloatText::Format(float value, const Culture& culture) {
    return ValueText::FormatFloat(value, culture);
}
std::optional<float> FloatText::Parse(std::string_view text, const Culture& culture) {
    return ValueText::ParseFloat(text, culture);
}

std::string StringText::Format(const std::optional<std::string>& value, const Culture& /*culture*/) {
    return value.value_or("");
}
std::optional<std::string> StringText::Parse(std::string_view text, const Culture& /*culture*/) {
    return std::string(text);
}

} // namespace Services::SerializedValueTypes
