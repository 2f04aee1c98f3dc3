#include "platform/ui/Canvas.hpp"

#include "platform/assets/ComponentRegistry.hpp"
#include "platform/assets/JsonFields.hpp"

#include <algorithm>
#include <cmath>

#include <glm/common.hpp>

namespace Engine {

void Canvas::LoadFields(const JsonFields& fields) {
    glm::vec2 reference = _reference;
    fields.Read("referenceResolution", reference);
    if (!(reference.x >= 1.0f) || !(reference.y >= 1.0f)) {
        fields.Fail("referenceResolution", "a size of at least [1, 1]");
    }
    _reference = reference;
    float match = _match;
    fields.Read("match", match);
    if (!(match >= 0.0f && match <= 1.0f)) {
        fields.Fail("match", "a number from 0 to 1");
    }
    _match = match;
    fields.Read("sortOrder", _sortOrder);
}

void Canvas::SetReferenceResolution(glm::vec2 size) {
    _reference = glm::max(size, glm::vec2(1.0f));
}

void Canvas::SetMatch(float match) {
    _match = std::isnan(match) ? 0.5f : std::clamp(match, 0.0f, 1.0f);
}

float Canvas::ScaleFor(glm::vec2 screen) const {
    float w = std::log2(std::max(screen.x, 1.0f) / _reference.x);
    float h = std::log2(std::max(screen.y, 1.0f) / _reference.y);
    return std::exp2(w + (h - w) * _match);
}

REGISTER_COMPONENT(Canvas)

} // namespace Engine
