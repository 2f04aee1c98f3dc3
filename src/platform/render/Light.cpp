/*
 * Reads a light's authored fields, then checks the two that have a lower bound: a negative range
 * or intensity is reported at its own field, while exactly 0 passes.
 */
#include "platform/render/Light.hpp"

#include "platform/assets/ComponentRegistry.hpp"
#include "platform/assets/JsonFields.hpp"

namespace Engine {

void Light::LoadFields(const JsonFields& fields) {
    fields.Read("color", _color);
    fields.Read("range", _range);
    if (_range < 0.0f) {
        fields.Fail("range", "a range of 0 metres or more");
    }
    fields.Read("intensity", _intensity);
    if (_intensity < 0.0f) {
        fields.Fail("intensity", "an intensity of 0 or more");
    }
}

REGISTER_COMPONENT(Light)

} // namespace Engine
