#pragma once

#include "platform/engine/Component.hpp"

#include <glm/vec2.hpp>

#include <optional>
#include <vector>

namespace Engine {

class RectTransform;

/// Other placements of its object's RectTransform for narrower screens (portrait, square,
/// narrow windows), authored next to the normal one. Each variant applies while the screen's
/// aspect ratio (width / height) is below its "belowAspect"; of those that apply, the one with
/// the lowest bound wins, and above every bound the object keeps its own placement. A variant
/// lists only the fields it changes; the others stay as the object has them (code may move
/// those, e.g. slide a panel's position while a variant sets its size).
///
/// The UI system's layout applies it before it places the object (and before a layout group
/// places it among its siblings), so a window turned from landscape to portrait is laid out
/// anew in the same frame.
class AspectLayout final : public Component {
    BUSBAY_COMPONENT(AspectLayout)
public:
    struct Variant {
        float BelowAspect = 1.0f;
        std::optional<glm::vec2> AnchorMin;
        std::optional<glm::vec2> AnchorMax;
        std::optional<glm::vec2> Pivot;
        std::optional<glm::vec2> Position;
        std::optional<glm::vec2> Size;
    };

    /// Fields: "variants": a list of {"belowAspect": ratio > 0, and any of "anchorMin",
    /// "anchorMax", "pivot", "position", "size" as in RectTransform, or "anchor" for both
    /// anchors at one point}.
    void LoadFields(const JsonFields& fields) override;

    void AddVariant(const Variant& variant);
    const std::vector<Variant>& Variants() const { return _variants; }

    /// The variant that applies at `aspect` (index into Variants), or -1 for the object's own
    /// placement.
    int Choose(float aspect) const;
    /// The variant applied last, -1 for none.
    int Applied() const { return _applied; }

    /// Puts `rect` in the placement for `aspect`: the chosen variant's fields set, and the
    /// object's own values back in the fields the variant applied before set and this one does
    /// not. Nothing is touched while the choice stays the same.
    void Apply(RectTransform& rect, float aspect);

private:
    struct Base {
        glm::vec2 AnchorMin{0.0f};
        glm::vec2 AnchorMax{0.0f};
        glm::vec2 Pivot{0.0f};
        glm::vec2 Position{0.0f};
        glm::vec2 Size{0.0f};
    };

    std::vector<Variant> _variants;
    int _applied = -1;
    /// The object's own placement, kept when it first leaves it for a variant.
    Base _base;
};

} // namespace Engine
