#pragma once

#include "platform/engine/Behaviour.hpp"
#include "platform/ui/LayoutChange.hpp"

#include <glm/vec2.hpp>

namespace Engine {

/// The root of an interface tree: lays its subtree out at a reference resolution (1920 × 1080
/// unless set) scaled to the screen, matching width and height half and half, so a layout reads
/// the same at every window size. Past the aspect ratios the screens are laid out for, a
/// minimum size keeps the canvas from getting too short (very wide windows) or too narrow (very
/// tall ones): the scale falls so that much fits, and the canvas grows along the long side
/// instead. Text is shaped at the scaled size, so it stays crisp. Canvases draw over the world
/// in ascending sort order (then scene order). Objects with an AspectLayout take other
/// placements on narrower screens.
class Canvas final : public Behaviour {
    BUSBAY_COMPONENT(Canvas)
public:
    /// Fields: "referenceResolution" ([w, h], default [1920, 1080]), "match" (0 = width only,
    /// 1 = height only, default 0.5), "minSize" ([w, h] reference pixels the canvas never gets
    /// smaller than, default [0, 0]: none), "sortOrder" (whole number, default 0).
    void LoadFields(const JsonFields& fields) override;

    glm::vec2 ReferenceResolution() const { return _reference; }
    void SetReferenceResolution(glm::vec2 size);
    float Match() const { return _match; }
    void SetMatch(float match);
    glm::vec2 MinSize() const { return _minSize; }
    void SetMinSize(glm::vec2 size);
    int SortOrder() const { return _sortOrder; }
    void SetSortOrder(int order) {
        _sortOrder = order;
        LayoutChanged(*this);
    }

    /// Screen pixels per reference pixel on a screen of `screen` pixels:
    /// 2^lerp(log2(w / refW), log2(h / refH), match), or less where that would lay the canvas
    /// out narrower or shorter than the minimum size.
    float ScaleFor(glm::vec2 screen) const;

    /// Enabled canvases are listed by their world (`World::Enabled`) for the interface.
    ComponentTypeId RegistryKind() const override { return StaticTypeId(); }

private:
    glm::vec2 _reference{1920.0f, 1080.0f};
    float _match = 0.5f;
    glm::vec2 _minSize{0.0f, 0.0f};
    int _sortOrder = 0;
};

} // namespace Engine
