/*
 * Places child rectangles in stacks or grids inside a group's own rectangle. Arrange expects that
 * rectangle to be placed already. It goes over the children once to measure or count them and
 * again to position them, both times through the same filter, so the totals match what is placed.
 * With fit on, the group resizes itself last, after its children are placed.
 */
#include "platform/ui/LayoutGroup.hpp"

#include "platform/assets/ComponentRegistry.hpp"
#include "platform/assets/JsonFields.hpp"
#include "platform/engine/GameObject.hpp"
#include "platform/ui/RectTransform.hpp"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

namespace Engine {
namespace {

LayoutGroup::Align ReadAlign(const JsonFields& fields, const char* key, LayoutGroup::Align fallback) {
    if (!fields.Has(key)) {
        return fallback;
    }
    std::string word;
    fields.Read(key, word);
    if (word == "start") {
        return LayoutGroup::Align::Start;
    }
    if (word == "center" || word == "centre") {
        return LayoutGroup::Align::Centre;
    }
    if (word == "end") {
        return LayoutGroup::Align::End;
    }
    // No value is returned after this, so the function relies on Fail not returning.
    fields.Fail(key, "\"start\", \"center\" or \"end\"");
}

// The fraction of free space that goes before the content: with 60 left over, centre puts 30 in
// front. Negative free space shifts overflowing content back by the same rule.
float Share(LayoutGroup::Align align) {
    return align == LayoutGroup::Align::Start ? 0.0f : align == LayoutGroup::Align::Centre ? 0.5f : 1.0f;
}

/// The children a group places, in order.
template <class F>
void ForEachLaidOut(GameObject& object, F&& f) {
    for (const auto& child : object.Children()) {
        // Tests the child's own active flag; inactive children take up neither space nor a grid
        // cell.
        if (!child->ActiveSelf()) {
            continue;
        }
        auto* rect = child->GetComponent<RectTransform>();
        if (rect && !rect->IgnoreLayout()) {
            f(*rect);
        }
    }
}

} // namespace

void LayoutGroup::LoadFields(const JsonFields& fields) {
    if (fields.Has("padding")) {
        // Looks at the raw JSON because the field has two forms, and only the array form gives
        // each side its own size.
        const auto& j = fields.Json()["padding"];
        if (j.is_array()) {
            if (j.size() != 4) {
                fields.Fail("padding", "[left, top, right, bottom] or one size");
            }
            for (size_t i = 0; i < 4; ++i) {
                FieldCodec<ThemeSize>::Decode(fields.At("padding").At(i), _padding[i]);
            }
        } else {
            ThemeSize all;
            fields.Read("padding", all);
            for (auto& p : _padding) {
                p = all;
            }
        }
    }
    fields.Read("spacing", _spacing);
    _align = ReadAlign(fields, "align", _align);
    _justify = ReadAlign(fields, "justify", _justify);
    fields.Read("expand", _expand);
    fields.Read("fit", _fit);
}

glm::vec4 LayoutGroup::Padding() const {
    // Sides are ordered left, top, right, bottom as x, y, z, w. Names are resolved on each call,
    // so an arrange uses the sizes current at that time.
    return {
        ResolveSize(_padding[0], UiTheme::Group::Spacing), ResolveSize(_padding[1], UiTheme::Group::Spacing),
        ResolveSize(_padding[2], UiTheme::Group::Spacing), ResolveSize(_padding[3], UiTheme::Group::Spacing)};
}

float LayoutGroup::Spacing() const {
    return ResolveSize(_spacing, UiTheme::Group::Spacing);
}

void LayoutGroup::SetPadding(glm::vec4 padding) {
    _padding[0] = ThemeSize(padding.x);
    _padding[1] = ThemeSize(padding.y);
    _padding[2] = ThemeSize(padding.z);
    _padding[3] = ThemeSize(padding.w);
    LayoutChanged(*this);
}

// Adds up the children's lengths and gaps, then moves a cursor along the axis. Three children 40
// high with spacing 10 total 140. In a box 200 high with padding 8 above and below, 44 is free, so
// centring starts the first child 30 below the top.
void LayoutGroup::Stack(RectTransform& self, float scale, bool vertical) {
    glm::vec4 pad = Padding();
    float spacing = Spacing();
    const DrawRect& box = self.Rect();
    // Along the axis: index 1 for vertical (y, height), 0 for horizontal.
    float total = 0.0f;
    int count = 0;
    ForEachLaidOut(GetGameObject(), [&](RectTransform& child) {
        total += vertical ? child.SizeDelta().y : child.SizeDelta().x;
        ++count;
    });
    // The check keeps an empty group from getting a negative gap.
    if (count > 1) {
        total += spacing * static_cast<float>(count - 1);
    }
    float innerAlong = vertical ? box.Height - pad.y - pad.w : box.Width - pad.x - pad.z;
    float innerAcross = vertical ? box.Width - pad.x - pad.z : box.Height - pad.y - pad.w;
    // A fitted group ends up exactly as long as its content, so there is no free space to share
    // out.
    float start = _fit ? 0.0f : (innerAlong - total) * Share(_justify);
    float cursor = (vertical ? box.Y + pad.y : box.X + pad.x) + start;
    ForEachLaidOut(GetGameObject(), [&](RectTransform& child) {
        glm::vec2 size = child.SizeDelta();
        float along = vertical ? size.y : size.x;
        // When expanding, the child takes the full inner width or height, which leaves no offset
        // for the alignment to act on.
        float across = _expand ? innerAcross : (vertical ? size.x : size.y);
        float acrossAt = (innerAcross - across) * Share(_align);
        DrawRect r = vertical ? DrawRect{box.X + pad.x + acrossAt, cursor, across, along}
                              : DrawRect{cursor, box.Y + pad.y + acrossAt, along, across};
        child.PlaceAt(r, scale);
        cursor += along + spacing;
    });
    if (_fit) {
        if (vertical) {
            // Only the stacking axis changes; the other side keeps its size.
            self.Resize(box.Width, total + pad.y + pad.w);
        } else {
            self.Resize(total + pad.x + pad.z, box.Height);
        }
    }
}

void GridLayoutGroup::LoadFields(const JsonFields& fields) {
    LayoutGroup::LoadFields(fields);
    fields.Read("cellSize", _cellSize);
    fields.Read("columns", _columns);
    // Zero already means an automatic count, so negative values are rejected here, while
    // SetColumns turns them into 0.
    if (_columns < 0) {
        fields.Fail("columns", "a whole number of 0 or more");
    }
    if (fields.Has("spacingY")) {
        // The flag lets an authored spacing of 0 differ from a missing one, which falls back to
        // the horizontal spacing.
        _hasSpacingY = true;
        fields.Read("spacingY", _spacingY);
    }
}

void GridLayoutGroup::Arrange(RectTransform& self, float scale) {
    glm::vec4 pad = Padding();
    float spacingX = Spacing();
    float spacingY = _hasSpacingY ? ResolveSize(_spacingY, UiTheme::Group::Spacing) : spacingX;
    const DrawRect& box = self.Rect();
    float inner = box.Width - pad.x - pad.z;
    int columns = _columns;
    if (columns == 0) {
        // A row of n cells has n - 1 gaps, so one extra gap is added to the width before dividing:
        // 320 wide with cells of 100 and gaps of 10 gives 330 / 110, or 3. The minimum of 1 keeps
        // the divisions by columns below valid.
        columns = std::max(1, static_cast<int>(std::floor((inner + spacingX) / (_cellSize.x + spacingX))));
    }
    int count = 0;
    ForEachLaidOut(GetGameObject(), [&](RectTransform&) { ++count; });
    // Justifies by the columns in use, so two children in a four-column grid are centred as a
    // pair. An empty group counts as one column to avoid a negative gap.
    int usedColumns = std::min(columns, std::max(count, 1));
    float rowWidth =
        static_cast<float>(usedColumns) * _cellSize.x + static_cast<float>(usedColumns - 1) * spacingX;
    float left = box.X + pad.x + (inner - rowWidth) * Share(_justify);
    int i = 0;
    ForEachLaidOut(GetGameObject(), [&](RectTransform& child) {
        // With 3 columns, index 5 lands in column 2 of row 1, both counted from 0.
        int col = i % columns;
        int row = i / columns;
        child.PlaceAt({left + static_cast<float>(col) * (_cellSize.x + spacingX),
                       box.Y + pad.y + static_cast<float>(row) * (_cellSize.y + spacingY), _cellSize.x,
                       _cellSize.y},
                      scale);
        ++i;
    });
    if (_fit) {
        // Rounds up so that a part-filled row counts: 7 children in 3 columns need 3 rows. With no
        // children the height is just the padding.
        int rows = (count + columns - 1) / columns;
        float height = rows > 0
                           ? static_cast<float>(rows) * _cellSize.y + static_cast<float>(rows - 1) * spacingY
                           : 0.0f;
        self.Resize(box.Width, height + pad.y + pad.w);
    }
}

REGISTER_COMPONENT(VerticalLayoutGroup)
REGISTER_COMPONENT(HorizontalLayoutGroup)
REGISTER_COMPONENT(GridLayoutGroup)

} // namespace Engine
