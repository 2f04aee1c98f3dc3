#pragma once

#include "platform/engine/Behaviour.hpp"
#include "platform/ui/LayoutChange.hpp"
#include "platform/ui/UiTheme.hpp"

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

namespace Engine {

class RectTransform;

/// Places the active children of its object (those with a RectTransform that do not ignore
/// layout), in child order, inside its own rectangle less the padding. The children's own size
/// ("size" of their RectTransform) is their size along the group; their anchors are not used.
/// With "fit", the group's own rectangle grows or shrinks along its axis to hold its children
/// (a scroll view's content). Constraints go down, sizes go up, the parent sets the position:
/// no child measures itself against its siblings.
class LayoutGroup : public Behaviour {
public:
    enum class Align { Start, Centre, End };

    /// Fields: "padding" ([left, top, right, bottom] or one number, theme spacing names
    /// allowed as one), "spacing" (number or theme spacing name), "align" (cross axis: "start",
    /// "center", "end"; default "start"), "justify" (along the axis, same words), "expand"
    /// (children fill the cross axis), "fit" (the group fits its content along its axis).
    void LoadFields(const JsonFields& fields) override;

    /// Places the children of `self`'s object; `self` is already placed.
    virtual void Arrange(RectTransform& self, float scale) = 0;

    glm::vec4 Padding() const;
    float Spacing() const;
    void SetSpacing(float spacing) {
        _spacing = ThemeSize(spacing);
        LayoutChanged(*this);
    }
    void SetPadding(glm::vec4 padding);
    void SetFit(bool fit) {
        _fit = fit;
        LayoutChanged(*this);
    }
    void SetExpand(bool expand) {
        _expand = expand;
        LayoutChanged(*this);
    }

protected:
    /// Vertical or horizontal stacking.
    void Stack(RectTransform& self, float scale, bool vertical);

    ThemeSize _padding[4];
    ThemeSize _spacing;
    Align _align = Align::Start;
    Align _justify = Align::Start;
    bool _expand = false;
    bool _fit = false;
};

/// Children one under another, top down.
class VerticalLayoutGroup final : public LayoutGroup {
    BUSBAY_COMPONENT(VerticalLayoutGroup)
public:
    void Arrange(RectTransform& self, float scale) override { Stack(self, scale, true); }
};

/// Children side by side, left to right.
class HorizontalLayoutGroup final : public LayoutGroup {
    BUSBAY_COMPONENT(HorizontalLayoutGroup)
public:
    void Arrange(RectTransform& self, float scale) override { Stack(self, scale, false); }
};

/// Children in cells of one size, row by row, left to right: "columns" cells a row (0: as many
/// as fit). "spacing" is used for both directions unless "spacingY" is given.
class GridLayoutGroup final : public LayoutGroup {
    BUSBAY_COMPONENT(GridLayoutGroup)
public:
    /// Fields: those of every layout group, and "cellSize" ([w, h], default [100, 100]),
    /// "columns" (default 0), "spacingY".
    void LoadFields(const JsonFields& fields) override;
    void Arrange(RectTransform& self, float scale) override;

    void SetCellSize(glm::vec2 size) {
        _cellSize = size;
        LayoutChanged(*this);
    }
    void SetColumns(int columns) {
        _columns = columns < 0 ? 0 : columns;
        LayoutChanged(*this);
    }

private:
    glm::vec2 _cellSize{100.0f, 100.0f};
    int _columns = 0;
    bool _hasSpacingY = false;
    ThemeSize _spacingY;
};

} // namespace Engine
