#include "progress/saving/SerializedValueBase.hpp"

#include "progress/saving/SerializedValue.hpp"

#include <functional>
#include <stdexcept>

namespace Services::SerializedValueTypes {

std::size_t SerializedValueBase::GetHashCode() const {
    return std::hash<const void*>{}(this);
}

bool AsBool(const SerializedValuePtr& value) {
    return value != nullptr && value->AsBool();
}
int32_t AsInt(const SerializedValuePtr& value) {
    return value != nullptr ? value->AsInt() : 0;
}
float AsFloat(const SerializedValuePtr& value) {
    return value != nullptr ? value->AsFloat() : 0.0f;
}
std::string AsString(const SerializedValuePtr& value) {
    return value != nullptr ? value->AsString() : "";
}

bool operator==(const SerializedValuePtr& value, bool other) {
    return AsBool(value) == other;
}
bool operator==(const SerializedValuePtr& value, int32_t other) {
    return AsInt(value) == other;
}
bool operator==(const SerializedValuePtr& value, float other) {
    return AsFloat(value) == other;
}
bool operator==(const SerializedValuePtr& value, std::string_view other) {
    return AsString(value) == other;
}

bool operator==(const SerializedValuePtr& value, const char* other) {
    if (other == nullptr) {
        throw std::invalid_argument("Comparing a saved value with a null C string");
    }
    return value == std::string_view(other);
}

SerializedValuePtr MakeValue(bool value) {
    return std::make_shared<SerializedBool>(value);
}
SerializedValuePtr MakeValue(int32_t value) {
    return std::make_shared<SerializedInt>(value);
}
SerializedValuePtr MakeValue(float value) {
    return std::make_shared<SerializedFloat>(value);
}
SerializedValuePtr MakeValue(std::string value) {
    return std::make_shared<SerializedString>(std::move(value));
}

SerializedValuePtr MakeValue(const char* value) {
    if (value == nullptr) {
        return std::make_shared<SerializedString>();
    }
    return MakeValue(std::string(value));
}

} // namespace Services::SerializedValueTypes
