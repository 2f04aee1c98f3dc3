/*
 * Switches a RectTransform between its own placement and variants meant for narrower screens.
 * Choose picks a variant from the aspect ratio, and Apply writes the difference between the last
 * applied variant and the new one. The object's own values are saved in _base when it leaves its
 * own placement, and _applied remembers which variant is in force. Fields that neither variant
 * sets keep their current values.
 */
#include "platform/ui/AspectLayout.hpp"

#include "platform/assets/ComponentRegistry.hpp"
#include "platform/assets/JsonFields.hpp"
#include "platform/ui/LayoutChange.hpp"
#include "platform/ui/RectTransform.hpp"

#include <cmath>

namespace Engine {
namespace {

void ReadOptional(const JsonFields& fields, const char* key, std::optional<glm::vec2>& out) {
    // An absent key leaves out as it was, which is how Apply can tell an unset field from one set
    // to zero.
    if (fields.Has(key)) {
        glm::vec2 value{0.0f};
        fields.Read(key, value);
        out = value;
    }
}

} // namespace

void AspectLayout::LoadFields(const JsonFields& fields) {
    _variants.clear();
    _applied = -1;
    if (!fields.Has("variants")) {
        return;
    }
    JsonFields list = fields.At("variants");
    for (size_t i = 0; i < list.ArraySize(); ++i) {
        JsonFields at = list.At(i);
        at.ExpectObject();
        Variant v;
        at.Require("belowAspect", v.BelowAspect);
        // Written as a negated comparison so that NaN is rejected too.
        if (!(v.BelowAspect > 0.0f) || !std::isfinite(v.BelowAspect)) {
            at.Fail("belowAspect", "a width / height ratio above 0");
        }
        if (at.Has("anchor")) {
            glm::vec2 anchor{0.0f};
            at.Read("anchor", anchor);
            // Stored before the separate anchors are read, so "anchorMin" or "anchorMax" in the
            // same variant overrides its half of "anchor".
            v.AnchorMin = anchor;
            v.AnchorMax = anchor;
        }
        ReadOptional(at, "anchorMin", v.AnchorMin);
        ReadOptional(at, "anchorMax", v.AnchorMax);
        ReadOptional(at, "pivot", v.Pivot);
        ReadOptional(at, "position", v.Position);
        ReadOptional(at, "size", v.Size);
        _variants.push_back(v);
    }
}

void AspectLayout::AddVariant(const Variant& variant) {
    // Appending keeps existing indices, and so _applied, pointing at the same variants.
    _variants.push_back(variant);
    LayoutChanged(*this);
}

int AspectLayout::Choose(float aspect) const {
    int chosen = -1;
    for (std::size_t i = 0; i < _variants.size(); ++i) {
        const Variant& v = _variants[i];
        // With bounds 1.0 and 0.7, an aspect of 0.6 picks 0.7, 0.8 picks 1.0, and exactly 1.0
        // picks none. Equal bounds go to the earlier variant.
        if (aspect < v.BelowAspect && (chosen < 0 || v.BelowAspect < _variants[chosen].BelowAspect)) {
            chosen = static_cast<int>(i);
        }
    }
    return chosen;
}

void AspectLayout::Apply(RectTransform& rect, float aspect) {
    int chosen = Choose(aspect);
    if (chosen == _applied) {
        return;
    }
    // Moving from one variant to another must not save again, or the first variant's values would
    // replace the object's own.
    if (_applied < 0) {
        // Leaving the object's own placement: keep it as it stands now.
        _base = {rect.AnchorMin(), rect.AnchorMax(), rect.Pivot(), rect.AnchoredPosition(), rect.SizeDelta()};
    }
    static const Variant NONE{};
    const Variant& before = _applied < 0 ? NONE : _variants[static_cast<std::size_t>(_applied)];
    const Variant& now = chosen < 0 ? NONE : _variants[static_cast<std::size_t>(chosen)];
    // A field the new variant sets takes its value; one only the old variant set goes back to
    // the object's own; any other is left as it is.
    auto pick = [](const std::optional<glm::vec2>& next, const std::optional<glm::vec2>& previous,
                   glm::vec2 base, glm::vec2 current) {
        // If the old variant set position and size and the new one sets only size, size takes the
        // new value and position returns to _base. With no variant chosen, every field the old one
        // set returns to _base.
        if (next) {
            return *next;
        }
        return previous ? base : current;
    };
    rect.SetAnchors(pick(now.AnchorMin, before.AnchorMin, _base.AnchorMin, rect.AnchorMin()),
                    pick(now.AnchorMax, before.AnchorMax, _base.AnchorMax, rect.AnchorMax()));
    rect.SetPivot(pick(now.Pivot, before.Pivot, _base.Pivot, rect.Pivot()));
    rect.SetAnchoredPosition(pick(now.Position, before.Position, _base.Position, rect.AnchoredPosition()));
    rect.SetSizeDelta(pick(now.Size, before.Size, _base.Size, rect.SizeDelta()));
    _applied = chosen;
}

REGISTER_COMPONENT(AspectLayout)

} // namespace Engine
