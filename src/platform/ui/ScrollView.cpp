/*
 * Keeps a scroll offset between zero and the amount by which the content exceeds the view. Drag,
 * wheel and focus requests all end in SetOffset, which clamps and asks for a new layout. That
 * layout places the content inside ContentParent, then calls SetExtent to renew the limits.
 */
#include "platform/ui/ScrollView.hpp"

#include "platform/assets/ComponentRegistry.hpp"
#include "platform/assets/JsonFields.hpp"
#include "platform/engine/GameObject.hpp"
#include "platform/ui/LayoutChange.hpp"
#include "platform/ui/RectTransform.hpp"

#include <algorithm>

namespace Engine {
namespace {

/// Room left between a control scrolled into view and the view's edge, reference pixels.
constexpr float INTO_VIEW_MARGIN = 16.0f;

} // namespace

void ScrollView::LoadFields(const JsonFields& fields) {
    fields.Read("vertical", _vertical);
    fields.Read("horizontal", _horizontal);
    fields.Read("wheelStep", _wheelStep);
}

void ScrollView::SetOffset(glm::vec2 offset) {
    // An axis that is switched off stays at 0. Before the first SetExtent both limits are 0, so no
    // offset takes effect yet.
    glm::vec2 clamped{_horizontal ? std::clamp(offset.x, 0.0f, _max.x) : 0.0f,
                      _vertical ? std::clamp(offset.y, 0.0f, _max.y) : 0.0f};
    if (clamped != _offset) {
        _offset = clamped;
        LayoutChanged(*this);
    }
}

void ScrollView::ScrollIntoView(const DrawRect& rect) {
    glm::vec2 offset = _offset;
    // One edge per axis is corrected, the top first if both stick out. With a view at 100 of
    // height 200, a control from 290 to 330 passes the limit of 284, so the offset grows by 46.
    if (rect.Y < _view.Y + INTO_VIEW_MARGIN) {
        offset.y -= _view.Y + INTO_VIEW_MARGIN - rect.Y;
    } else if (rect.Y + rect.Height > _view.Y + _view.Height - INTO_VIEW_MARGIN) {
        offset.y += rect.Y + rect.Height - (_view.Y + _view.Height - INTO_VIEW_MARGIN);
    }
    if (rect.X < _view.X + INTO_VIEW_MARGIN) {
        offset.x -= _view.X + INTO_VIEW_MARGIN - rect.X;
    } else if (rect.X + rect.Width > _view.X + _view.Width - INTO_VIEW_MARGIN) {
        offset.x += rect.X + rect.Width - (_view.X + _view.Width - INTO_VIEW_MARGIN);
    }
    SetOffset(offset);
}

void ScrollView::OnDrag(const PointerEvent& event) {
    auto* rect = GetGameObject().GetComponent<RectTransform>();
    float scale = rect ? rect->Scale() : 1.0f;
    // Delta is in screen pixels and the content follows the pointer: 30 pixels up at scale 1.5
    // adds 20 to the offset.
    SetOffset(_offset - event.Delta / scale);
}

bool ScrollView::OnScroll(float notches) {
    glm::vec2 before = _offset;
    if (_vertical) {
        SetOffset(_offset - glm::vec2(0.0f, notches * _wheelStep));
    } else {
        SetOffset(_offset - glm::vec2(notches * _wheelStep, 0.0f));
    }
    // Content longer than the view keeps the wheel even at its end, so an outer scroll view does
    // not start moving.
    return _offset != before || _max.x > 0.0f || _max.y > 0.0f;
}

DrawRect ScrollView::ContentParent(const DrawRect& view) const {
    return {view.X - _offset.x, view.Y - _offset.y, view.Width, view.Height};
}

void ScrollView::SetExtent(const DrawRect& view, const DrawRect& content) {
    _view = view;
    _max = {std::max(content.Width - view.Width, 0.0f), std::max(content.Height - view.Height, 0.0f)};
    // Content that shrank may leave the offset too large: with a view of 600, going from 900 to
    // 700 pulls an offset of 300 back to 100.
    SetOffset(_offset);
}

REGISTER_COMPONENT(ScrollView)

} // namespace Engine
