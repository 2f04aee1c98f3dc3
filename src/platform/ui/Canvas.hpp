#pragma once

#include "platform/engine/Behaviour.hpp"

#include <glm/vec2.hpp>

namespace Engine {

/// The root of an interface tree: lays its subtree out at a reference resolution (1920 × 1080
/// unless set) scaled to the screen, matching width and height half and half, so a layout reads
/// the same at every window size and in portrait. Text is shaped at the scaled size, so it stays
/// crisp. Canvases draw over the world in ascending sort order (then scene order).
class Canvas final : public Behaviour {
    BUSBAY_COMPONENT(Canvas)
public:
    /// Fields: "referenceResolution" ([w, h], default [1920, 1080]), "match" (0 = width only,
    /// 1 = height only, default 0.5), "sortOrder" (whole number, default 0).
    void LoadFields(const JsonFields& fields) override;

    glm::vec2 ReferenceResolution() const { return _reference; }
    void SetReferenceResolution(glm::vec2 size);
    float Match() const { return _match; }
    void SetMatch(float match);
    int SortOrder() const { return _sortOrder; }
    void SetSortOrder(int order) { _sortOrder = order; }

    /// Screen pixels per reference pixel on a screen of `screen` pixels:
    /// 2^lerp(log2(w / refW), log2(h / refH), match).
    float ScaleFor(glm::vec2 screen) const;

private:
    glm::vec2 _reference{1920.0f, 1080.0f};
    float _match = 0.5f;
    int _sortOrder = 0;
};

} // namespace Engine
