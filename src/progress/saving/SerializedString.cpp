#include "progress/saving/SerializedString.hpp"

namespace Services::SerializedValueTypes {

std::string SerializedString::Serialize(const Culture& /*culture*/) const {
    return Value.value_or("");
}

bool SerializedString::DeserializeFromString(std::string_view text, const Culture& /*culture*/) {
    Value = std::string(text);
    return true;
}

} // namespace Services::SerializedValueTypes
