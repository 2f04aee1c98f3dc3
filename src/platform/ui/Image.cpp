#include "platform/ui/Image.hpp"

#include "platform/assets/ComponentRegistry.hpp"
#include "platform/assets/JsonFields.hpp"

#include <algorithm>
#include <cmath>

namespace Engine {

void Image::LoadFields(const JsonFields& fields) {
    fields.Read("color", _color);
    float fill = _fillAmount;
    fields.Read("fillAmount", fill);
    SetFillAmount(fill);
    fields.Read("picture", _picture);
}

void Image::SetFillAmount(float amount) {
    _fillAmount = std::isnan(amount) ? 0.0f : std::clamp(amount, 0.0f, 1.0f);
}

REGISTER_COMPONENT(Image)

} // namespace Engine
