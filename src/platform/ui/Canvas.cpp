/*
 * Reads and guards a canvas's layout settings, and turns a screen size into one scale factor.
 */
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
    // Written as a negated >= so that NaN, which fails every ordered comparison, is reported too.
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
    glm::vec2 minSize = _minSize;
    fields.Read("minSize", minSize);
    if (!(minSize.x >= 0.0f) || !(minSize.y >= 0.0f) || !std::isfinite(minSize.x) ||
        !std::isfinite(minSize.y)) {
        fields.Fail("minSize", "a size of at least [0, 0]");
    }
    _minSize = minSize;
    fields.Read("sortOrder", _sortOrder);
}

void Canvas::SetReferenceResolution(glm::vec2 size) {
    _reference = glm::max(size, glm::vec2(1.0f));
    LayoutChanged(*this);
}

void Canvas::SetMatch(float match) {
    _match = std::isnan(match) ? 0.5f : std::clamp(match, 0.0f, 1.0f);
    LayoutChanged(*this);
}

void Canvas::SetMinSize(glm::vec2 size) {
    _minSize = glm::max(size, glm::vec2(0.0f));
    LayoutChanged(*this);
}

float Canvas::ScaleFor(glm::vec2 screen) const {
    screen = glm::max(screen, glm::vec2(1.0f));
    // Logarithms let opposite ratios cancel: with the defaults, a 3840 x 540 screen gives w = 1
    // and h = -1, so the scale is 2^0 = 1.
    float w = std::log2(screen.x / _reference.x);
    float h = std::log2(screen.y / _reference.y);
    float scale = std::exp2(w + (h - w) * _match);
    if (_minSize.x > 0.0f) {
        scale = std::min(scale, screen.x / _minSize.x);
    }
    // Zero means no minimum, and skipping it also avoids a division by zero. With a minimum height
    // of 1080, that 3840 x 540 screen drops from 1 to 540 / 1080 = 0.5.
    if (_minSize.y > 0.0f) {
        scale = std::min(scale, screen.y / _minSize.y);
    }
    return scale;
}

REGISTER_COMPONENT(Canvas)

} // namespace Engine
