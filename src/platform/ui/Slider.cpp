#include "platform/ui/Slider.hpp"

#include "platform/assets/ComponentRegistry.hpp"
#include "platform/assets/JsonFields.hpp"

#include <algorithm>
#include <cmath>

namespace Engine {

void Slider::LoadFields(const JsonFields& fields) {
    float value = _value;
    fields.Read("value", value);
    SetValueWithoutNotify(value);
    fields.Read("interactable", _interactable);
}

void Slider::SetValue(float value) {
    float before = _value;
    SetValueWithoutNotify(value);
    if (_value != before) {
        ValueChanged.Invoke(_value);
    }
}

void Slider::SetValueWithoutNotify(float value) {
    if (!std::isnan(value)) {
        _value = std::clamp(value, 0.0f, 1.0f);
    }
}

REGISTER_COMPONENT(Slider)

} // namespace Engine
