#pragma once

#include "platform/engine/Component.hpp"
#include "platform/render/DrawList.hpp"
#include "platform/ui/LayoutChange.hpp"

#include <glm/vec2.hpp>

#include <cstddef>

namespace Engine {

class AspectLayout;
class CanvasGroup;
class Image;
class IPointerHandler;
class LayoutGroup;
class ScrollView;
class Selectable;
class Slider;
class Text;

/// The rectangle of an interface object, relative to its parent's: anchors (fractions of the
/// parent, 0,0 its top-left, 1,1 its bottom-right), a pivot (fraction of the object's own
/// size), the pivot's position from the anchors, and the size added to the anchors' span. In
/// reference pixels of the canvas (top-left origin, y down). A parent's layout group, when it
/// has one, places the object instead. Every interface object below a Canvas carries one.
///
/// The rectangle is computed by the UI system's layout, only when the parent's rectangle or one
/// of these fields changed.
class RectTransform final : public Component {
    BUSBAY_COMPONENT(RectTransform)
public:
    /// Fields: "anchorMin", "anchorMax" ([x, y], default [0.5, 0.5]), "pivot" (default
    /// [0.5, 0.5]), "position" (default [0, 0]), "size" (default [100, 100]), "stretch" (true:
    /// anchors 0..1 and size 0, filling the parent), "ignoreLayout" (the parent's layout group
    /// leaves it where its anchors put it).
    void LoadFields(const JsonFields& fields) override;

    glm::vec2 AnchorMin() const { return _anchorMin; }
    glm::vec2 AnchorMax() const { return _anchorMax; }
    glm::vec2 Pivot() const { return _pivot; }
    glm::vec2 AnchoredPosition() const { return _position; }
    glm::vec2 SizeDelta() const { return _size; }
    void SetAnchors(glm::vec2 min, glm::vec2 max);
    void SetPivot(glm::vec2 pivot);
    void SetAnchoredPosition(glm::vec2 position);
    void SetSizeDelta(glm::vec2 size);
    /// Anchors 0..1, size 0, position 0: the parent's whole rectangle.
    void Stretch();
    bool IgnoreLayout() const { return _ignoreLayout; }
    void SetIgnoreLayout(bool ignore);

    /// The rectangle from the last layout, reference pixels of its canvas.
    const DrawRect& Rect() const { return _rect; }
    /// The same in screen pixels.
    DrawRect ScreenRect() const;
    /// Screen pixels per reference pixel of its canvas at the last layout.
    float Scale() const { return _scale; }

    /// The rectangle the anchors give inside `parent` (reference pixels).
    DrawRect Compute(const DrawRect& parent) const;

    // For the UI system's layout pass -------------------------------------------------------
    /// Computes the rectangle inside `parent` unless nothing changed since the last time.
    void Place(const DrawRect& parent, float scale);
    /// Sets the rectangle directly (a layout group); the anchors are not consulted.
    void PlaceAt(const DrawRect& rect, float scale);
    /// Changes only the height or the width of the placed rectangle (a group that fits its
    /// content).
    void Resize(float width, float height);

    /// The interface components on the same object, found once and again whenever the object's
    /// components change.
    struct Parts {
        CanvasGroup* Group = nullptr;
        LayoutGroup* Layout = nullptr;
        ScrollView* Scroll = nullptr;
        Image* Picture = nullptr;
        Text* Label = nullptr;
        Selectable* Select = nullptr;
        Slider* Bar = nullptr;
        IPointerHandler* Handler = nullptr;
        AspectLayout* Variants = nullptr;
    };
    const Parts& Find();

private:
    void Touch() {
        _dirty = true;
        LayoutChanged(*this);
    }

    glm::vec2 _anchorMin{0.5f, 0.5f};
    glm::vec2 _anchorMax{0.5f, 0.5f};
    glm::vec2 _pivot{0.5f, 0.5f};
    glm::vec2 _position{0.0f, 0.0f};
    glm::vec2 _size{100.0f, 100.0f};
    bool _ignoreLayout = false;

    bool _dirty = true;
    DrawRect _parent{};
    DrawRect _rect{};
    float _scale = 1.0f;
    Parts _parts;
    std::size_t _partsFor = static_cast<std::size_t>(-1);
};

} // namespace Engine
